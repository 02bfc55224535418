#pragma once
// Knobs of the simulated exchange module, from environment variables.
// Intervals are milliseconds; a periodic interval of 0 switches that activity off.
//
//   XR_SIM_SEED          seed of every random choice (default 1)
//   XR_SIM_TICK_MS       how often the module looks at its folders (default 500)
//   XR_SIM_MAIL_MS       a mail message arrives every ... while online (default 45000)
//   XR_SIM_XLS_PERCENT   share of messages with a spreadsheet attachment (default 30)
//   XR_SIM_RECEIPT_MS    a receipt (delivery) arrives every ... while online (default 60000)
//   XR_SIM_SEND_MS       queued reports and mail are sent every ... while online (default 15000)
//   XR_SIM_KASSA_MS      a register loads a receipt every ... while online (default 25000)
//   XR_SIM_UPDATE_MS     an update is announced (update\go.txt) every ... while online (default 240000)
//   XR_SIM_TRANSFER_MS   online time a mail or receipt download takes; its flag file
//                        exists meanwhile (default 5000)
//   XR_SIM_REQUEST_MS    online time a balances or documents download takes (default 6000)
//   XR_SIM_GOODS         records of a new goods catalogue (default 200)
//   XR_SIM_HISTORY       1: new report and receipt tables start with a few sent and
//                        loaded records; 0: they start empty (default 1)
//   XR_SIM_LOG           log file name (default roraveza.log in the store folder)
#include "StandIn.h"

#include <cstdint>

struct SimConfig {
    uint32_t seed = 1;
    int tickMs = 500;
    int mailMs = 45000;
    int xlsPercent = 30;
    int receiptMs = 60000;
    int sendMs = 15000;
    int kassaMs = 25000;
    int updateMs = 240000;
    int transferMs = 5000;
    int requestMs = 6000;
    int goods = 200;
    bool history = true;

    static SimConfig fromEnvironment()
    {
        using standin::envInt;
        SimConfig c;
        c.seed = uint32_t(envInt("XR_SIM_SEED", int(c.seed)));
        c.tickMs = qMax(10, envInt("XR_SIM_TICK_MS", c.tickMs));
        c.mailMs = envInt("XR_SIM_MAIL_MS", c.mailMs);
        c.xlsPercent = qMin(100, envInt("XR_SIM_XLS_PERCENT", c.xlsPercent));
        c.receiptMs = envInt("XR_SIM_RECEIPT_MS", c.receiptMs);
        c.sendMs = envInt("XR_SIM_SEND_MS", c.sendMs);
        c.kassaMs = envInt("XR_SIM_KASSA_MS", c.kassaMs);
        c.updateMs = envInt("XR_SIM_UPDATE_MS", c.updateMs);
        c.transferMs = envInt("XR_SIM_TRANSFER_MS", c.transferMs);
        c.requestMs = envInt("XR_SIM_REQUEST_MS", c.requestMs);
        c.goods = qBound(1, envInt("XR_SIM_GOODS", c.goods), 5000);
        c.history = envInt("XR_SIM_HISTORY", 1) != 0;
        return c;
    }
};
