#pragma once
// A value read from a table (a count, a list), kept while the table's file stays as it
// was, so that a poller ticking every second reads nothing while nothing changes.
// File times are coarse: a change in the same clock tick as an earlier one can leave the
// stamp as it was. So a file that had changed within the last second when it was read
// is read again at the next request, whatever its stamp says.
#include "Files.h"

#include <QDateTime>
#include <QString>


namespace xr::storage {

template <class T>
class StampedValue {
public:
    // The value for the table at winPath: read() again when the file changed (or was
    // young) since the last read, else the value of that read.
    template <class Read>
    const T &Get(const QString &winPath, Read &&read)
    {
        const platform::FileStamp stamp = platform::fileStamp(winPath);
        if (!valid_ || young_ || !(stamp == stamp_)) {
            const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1000000;
            value_ = read();
            stamp_ = stamp;
            young_ = stamp.exists && nowNs - stamp.modifiedNs < kSettleNs;
            valid_ = true;
        }
        return value_;
    }
    // The value of the last read.
    const T &Value() const { return value_; }
    // Forgets the value: the next Get reads.
    void Reset() { valid_ = false; }

private:
    static constexpr qint64 kSettleNs = 1000000000; // one second
    T value_{};
    platform::FileStamp stamp_;
    bool valid_ = false;
    bool young_ = false;
};

} // namespace xr::storage
