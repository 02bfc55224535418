#pragma once
// The commands of the xrdbf tool, callable in-process (the dump benchmark uses them).
#include <QString>
#include <QStringList>
#include <cstdio>
#include <memory>

class TDBF;

namespace xrdbf {

// Buffered UTF-8 output to a stdio stream.
class Utf8Out {
public:
    explicit Utf8Out(FILE *stream) : stream_(stream), buf_(new char[kCapacity]) {}
    ~Utf8Out() { flush(); }
    Utf8Out(const Utf8Out &) = delete;
    Utf8Out &operator=(const Utf8Out &) = delete;

    void put(char c)
    {
        if (used_ >= kCapacity)
            flush();
        buf_[used_++] = c;
    }
    void append(const QString &text);
    // Room for n more bytes (n at most 1 MiB), written out first when the buffer is full;
    // advance(k) then takes the k bytes written there.
    char *room(size_t n)
    {
        if (n > kCapacity - used_)
            flush();
        return buf_.get() + used_;
    }
    void advance(size_t k) { used_ += k; }
    void appendLatin1(const char *text);
    // Writes out what is buffered; false once anything could not be written.
    bool flush();

private:
    static constexpr size_t kCapacity = 1 << 20;
    FILE *stream_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    bool failed_ = false;
};

// Every record of an open table, one line each, the values as GetFieldData gives them,
// separated by tabs; a backslash and control characters in a value are escaped
// (\\, \t, \n, \r, \xHH) so that a record never takes more than its line.
void dumpRecords(TDBF &table, Utf8Out &out);

// The whole tool: args without the program name. Returns the exit code:
// 0 done, 1 the table component refused (its message on err), 2 usage error.
int run(const QStringList &args, FILE *out, FILE *err);

} // namespace xrdbf
