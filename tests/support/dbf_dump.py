#!/usr/bin/python3
"""Prints a DBF table as text the way the store's table component returns values,
read independently with dbfread: one record a line, fields separated by tabs.

    dbf_dump.py TABLE ENCODING DECIMAL_SEPARATOR
ENCODING "auto" lets dbfread choose from the table's language byte.
"""
import sys

import dbfread


def text(field, value, sep):
    if value is None:
        return ""
    if field.type == "D":
        return value.strftime("%d.%m.%y")
    if field.type in "NF":
        return format(value, ".%df" % field.decimal_count).replace(".", sep)
    if field.type == "L":
        return "True" if value else "False"
    return str(value).strip(" ")


def main():
    path, encoding, sep = sys.argv[1], sys.argv[2], sys.argv[3]
    kwargs = {} if encoding == "auto" else {"encoding": encoding}
    table = dbfread.DBF(path, char_decode_errors="strict", **kwargs)
    out = [table.encoding]
    for record in table:
        out.append("\t".join(text(f, record[f.name], sep) for f in table.fields))
    sys.stdout.buffer.write(("\n".join(out) + "\n").encode("utf-8"))


if __name__ == "__main__":
    main()
