#!/usr/bin/python3
"""Writes N copies of a declaration file, each with a CPF of its own, for
timing and tracing a batch import: make_import_files.py SOURCE.DEC FOLDER N.

The CPF of the source (its file name's first eleven digits) is replaced
everywhere in the file by 1000000NNNN-DD (valid check digits), and the
integrity numbers are sealed again: every record but the header ends with the
CRC-32 of its text as ten digits, and the header holds at 102-111 the CRC-32
of the records from the identification to "T9"."""
import os
import sys
import zlib


def cpf_digits(base):
    total = sum(int(d) * w for d, w in zip(base, range(10, 1, -1)))
    first = 0 if total % 11 < 2 else 11 - total % 11
    base += str(first)
    total = sum(int(d) * w for d, w in zip(base, range(11, 1, -1)))
    second = 0 if total % 11 < 2 else 11 - total % 11
    return base + str(second)


def crc(text):
    return "%010d" % zlib.crc32(text.encode("cp850"))


def main():
    source, folder, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    old_cpf = os.path.basename(source)[:11]
    raw = open(source, "rb").read().decode("cp850")
    eol = "\r\n" if "\r\n" in raw else "\n"
    lines = raw.split(eol)
    if lines and lines[-1] == "":
        lines.pop()
    os.makedirs(folder, exist_ok=True)
    for n in range(count):
        cpf = cpf_digits("%09d" % (100000000 + n))
        recs = [line.replace(old_cpf, cpf) for line in lines]
        for i in range(1, len(recs)):
            recs[i] = recs[i][:-10] + crc(recs[i][:-10])
        first = 1 if recs[1][:2] == "16" else 2
        end = next(i for i in range(1, len(recs)) if recs[i][:2] == "T9")
        hashed = crc("".join(recs[first:end + 1]))
        recs[0] = recs[0][:101] + hashed + recs[0][111:]
        name = cpf + os.path.basename(source)[11:]
        with open(os.path.join(folder, name), "wb") as out:
            out.write((eol.join(recs) + eol).encode("cp850"))


if __name__ == "__main__":
    main()
