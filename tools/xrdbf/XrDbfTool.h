#pragma once
// The commands of the xrdbf tool, callable in-process (the dump benchmark uses them).
#include <QString>
#include <QStringList>
#include <cstdio>
#include <string>

class TDBF;

namespace xrdbf {

// Buffered UTF-8 output to a stdio stream.
class Utf8Out {
public:
    explicit Utf8Out(FILE *stream) : stream_(stream) { buf_.reserve(kFlushAt + 4096); }
    ~Utf8Out() { flush(); }
    Utf8Out(const Utf8Out &) = delete;
    Utf8Out &operator=(const Utf8Out &) = delete;

    void put(char c)
    {
        buf_.push_back(c);
        if (buf_.size() >= kFlushAt)
            flush();
    }
    void append(const QString &text);
    void appendLatin1(const char *text);
    bool flush();

private:
    static constexpr size_t kFlushAt = 1 << 20;
    FILE *stream_;
    std::string buf_;
};

// Every record of an open table, one line each, the values as GetFieldData gives them,
// separated by tabs.
void dumpRecords(TDBF &table, Utf8Out &out);

// The whole tool: args without the program name. Returns the exit code:
// 0 done, 1 the table component refused (its message on err), 2 usage error.
int run(const QStringList &args, FILE *out, FILE *err);

} // namespace xrdbf
