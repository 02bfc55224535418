#include "MonitorState.h"

namespace {
bool inRange(int n, int i) {
    return n >= 1 && n <= kMonitorStores && i >= 1 && i <= kMonitorRegisters;
}
} // namespace

TMonitorSnapshot TMonitorState::Snapshot() const {
    std::lock_guard lock(m_);
    return s_;
}

QString TMonitorState::InternetState() const {
    std::lock_guard lock(m_);
    return s_.InternetState;
}

bool TMonitorState::SweepComplete() const {
    std::lock_guard lock(m_);
    return s_.SweepComplete;
}

QString TMonitorState::PosStatus(int n, int i) const {
    if (!inRange(n, i))
        return {};
    std::lock_guard lock(m_);
    return s_.PosStatus[size_t(n)][size_t(i)];
}

void TMonitorState::SetInternetState(const QString &text) {
    std::lock_guard lock(m_);
    s_.InternetState = text;
}

void TMonitorState::SetSweepComplete(bool complete) {
    std::lock_guard lock(m_);
    s_.SweepComplete = complete;
}

void TMonitorState::SetPosStatus(int n, int i, const QString &text) {
    if (!inRange(n, i))
        return;
    std::lock_guard lock(m_);
    s_.PosStatus[size_t(n)][size_t(i)] = text;
}

void TMonitorState::BeginSweep(const TPosStatusTexts &texts) {
    std::lock_guard lock(m_);
    s_.SweepComplete = false;
    s_.PosStatus = texts;
}

void TMonitorState::EndSweep() {
    std::lock_guard lock(m_);
    s_.SweepComplete = true;
    ++s_.Passes;
}

TMonitorState &MonitorState() {
    static TMonitorState state;
    return state;
}

QString PosStatusText(const QString &name, int i, const QString &address, bool reachable) {
    return name + QStringLiteral(" касса POS") + QString::number(i) + QStringLiteral(" (") +
           address + (reachable ? QStringLiteral(") включена") : QStringLiteral(") НЕ ДОСТУПНА"));
}
