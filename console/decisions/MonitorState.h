#pragma once
// State shared between the register monitor thread (writer) and the window thread
// (reader): the Internet state, the 45 register status texts and the sweep-complete
// flag. One struct behind one mutex; every access copies in or out while holding the
// lock and nothing else is done under it.
#include <QString>
#include <array>
#include <mutex>

inline constexpr int kMonitorStores = 5;    // store entries 1..5
inline constexpr int kMonitorRegisters = 9; // registers 1..9 of each entry

inline const QString kInternetConnected = QStringLiteral("Интернет ПОДКЛЮЧЕН");
inline const QString kInternetNotConnected = QStringLiteral("Интернет НЕ ПОДКЛЮЧЕН");

// Register status texts, [N][i] with N = 1..5 and i = 1..9 (index 0 unused).
using TPosStatusTexts = std::array<std::array<QString, kMonitorRegisters + 1>, kMonitorStores + 1>;

struct TMonitorSnapshot {
    QString InternetState = kInternetNotConnected;
    TPosStatusTexts PosStatus{};
    bool SweepComplete = false;
    int Passes = 0; // passes finished since start (EndSweep)
};

class TMonitorState {
public:
    // A consistent copy of the whole state.
    TMonitorSnapshot Snapshot() const;
    QString InternetState() const;
    bool SweepComplete() const;
    // Empty for n or i out of range.
    QString PosStatus(int n, int i) const;

    void SetInternetState(const QString &text);
    void SetSweepComplete(bool complete);
    // Ignored for n or i out of range.
    void SetPosStatus(int n, int i, const QString &text);
    // Opening of a pass: flag false and all 45 texts replaced, in one step.
    void BeginSweep(const TPosStatusTexts &texts);
    // Close of a pass: flag true and one more pass counted, in one step.
    void EndSweep();

private:
    mutable std::mutex m_;
    TMonitorSnapshot s_;
};

// The process-wide instance written by Tping and read by the main window.
TMonitorState &MonitorState();

// name + " касса POS" + i + " (" + address + ") включена" / " НЕ ДОСТУПНА".
QString PosStatusText(const QString &name, int i, const QString &address, bool reachable);
