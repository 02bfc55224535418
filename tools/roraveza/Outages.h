#pragma once
// Outages for the demo, so that the console's notifications can be seen:
//
//   XR_SIM_POS_OFF=N                 register N (1..4, address 127.0.0.N) leaves the network
//   XR_SIM_POS_OFF_AFTER_MS          ... this long after the simulation began (default 30000)
//   XR_SIM_POS_OFF_MS                ... for this long, then it is back (default 60000)
//   XR_SIM_EXCHANGE_OFF_AFTER_MS     the exchange module stops this long after the
//                                    simulation began (default 0: never) ...
//   XR_SIM_EXCHANGE_OFF_MS           ... and ends at once when started for this long
//                                    (default 60000), as a module that cannot start
//
// The simulation began when roraveza.exe first started in the store: the time is kept
// in temp\sim_start.txt (removed when the module is ended by terminate.txt or a signal;
// remove it by hand to begin the schedule again).
//
// A register leaves the network by its loopback address leaving `lo`. That is done
// only inside a network namespace of the demo's own whose loopback carries the four
// addresses one by one (127.0.0.N/32, see the README); anywhere else the register stays
// and the log says why, so the machine's own loopback is never touched.
#include <QObject>
#include <QTimer>

class Outages : public QObject {
    Q_OBJECT
public:
    Outages();
    // Before the module starts its work: false when it is to end at once (its outage).
    bool MayRun();
    // Follows the schedule every half second; quits the application when the exchange
    // module's outage begins.
    void Start();
    // At a normal end: the schedule is over.
    static void Forget();

    // Milliseconds since the simulation began (the file is made now when missing).
    static qint64 Elapsed();
    // True when this process runs in a network namespace other than the machine's.
    static bool PrivateNetwork();

private:
    void tick();
    void applyRegister(bool off);

    int pos_ = 0;
    qint64 posAfter_ = 30000, posFor_ = 60000;
    qint64 exchangeAfter_ = 0, exchangeFor_ = 60000;
    int posState_ = -1; // -1 unknown, 0 on the network, 1 off
    bool refusedLogged_ = false;
    QTimer timer_;
};
