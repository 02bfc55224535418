#pragma once
// TDBF: one dBase table file, walked one record at a time, values as text.
// Record and field numbers are 1-based. Failures are raised as ED.
#include "CodePage.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// The table component's error: a message text only.
class ED : public std::exception {
public:
    explicit ED(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString &Message() const { return message_; }
    const char *what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// The system's own error when CreateTable cannot create the file: the OS reason in the
// text. It derives from ED so that a caller catching table errors catches it too.
class EFCreateError : public ED {
public:
    using ED::ED;
};

enum TDbfFieldType { fkLogical = 0, fkDate = 1, fkFloat = 2, fkNumeric = 3, fkCharacter = 4 };

// One field descriptor as read from the file (for tools such as xrdbf).
struct TDbfFieldInfo {
    QString Name;    // as stored, without the trailing zero bytes
    char Type = 'C'; // type letter
    int Width = 0;
    int Decimals = 0;
};

class TDBF {
public:
    explicit TDBF(const QString &name = QString());
    ~TDBF(); // closes the file if open
    TDBF(const TDBF &) = delete;
    TDBF &operator=(const TDBF &) = delete;

    QString Name() const { return name_; }

    // Properties
    QString TableName() const;
    void SetTableName(const QString &path); // Windows-style or host path
    bool Exclusive() const;
    void SetExclusive(bool value);
    bool Active() const;
    bool Modified() const;
    int RecNo() const;
    int FieldCount() const;
    int RecordCount() const;
    bool IsEmpty() const;

    // Operations
    void AddFieldDefs(const QString &FldName, TDbfFieldType FldType, uint8_t FldSize, uint8_t FldPrecision);
    void CreateTable();
    void Open();
    void Close();
    void Reopen();
    void First();
    void Last();
    void Next();
    void Prior();
    void GoToRecord(int recNo);
    void GetFieldData(int fieldNo, QString &value) const;
    // The stored bytes of a field of the current record, blanks at both ends stripped:
    // what GetFieldData decodes (a Character field's text in FieldCodePage; a number's
    // with "." where GetFieldData puts the regional separator). Valid until the record
    // changes. For readers that pass values on without a QString (xrdbf dump).
    QByteArrayView GetFieldBytes(int fieldNo) const;
    xr::platform::CodePage FieldCodePage(int fieldNo) const;
    QString GetFieldData(int fieldNo) const; // convenience
    void SetFieldData(int fieldNo, const QString &value);
    // Append reserves a blank record after the last one (RecordCount and RecNo are the
    // new record) and fills nothing in the file yet. Post, a move, the next Append or
    // Close writes it, finished, at the end of the table as it stands then (Close drops
    // values not posted, as for any record), so RecNo may then be higher.
    void Append();
    void Post();
    // Drops what is not written yet: a record appended and not published never reaches
    // the file (RecordCount and RecNo are again those before the Append), and values set
    // on an existing record are read back from the file. Nothing is written; with nothing
    // pending, or on a closed table, it does nothing. Every caller whose filling of an
    // appended record fails calls it before Close, which would otherwise publish the
    // record blank.
    void Cancel();

    // Lower-level steps, public as in the component
    void ReadHeader();
    void ReadRecord();
    void WriteRecord();
    void WriteHeader();
    void SetDbfDate(const QDate &date);

    // Header facts of the open table (for xrdbf info)
    uint8_t VersionByte() const;
    QDate LastUpdate() const;      // invalid when the stored bytes make no date
    uint8_t LanguageByte() const;
    // The code page of the open table's character fields: 866 when the language byte
    // says so, 1251 otherwise. A value with a character outside it cannot be stored.
    xr::platform::CodePage TextCodePage() const;
    uint32_t HeaderRecordCount() const; // the count stored in the header copy (RecordCount
                                        // is held to the records the file holds in full)
    int HeaderLength() const;
    int RecordLength() const;
    TDbfFieldInfo FieldInfo(int fieldNo) const; // 1-based

private:
    void WritePending();
    void PublishAppend();
    [[noreturn]] void FailAppend();
    struct Impl;
    QString name_;
    std::unique_ptr<Impl> d;
};
