// SPDX-License-Identifier: MIT
#include "robot/Tar.h"

#include "core/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

void Octal(char *field, std::size_t width, std::uint64_t value)
{
    // width - 1 digits and a NUL.
    std::snprintf(field, width, "%0*llo", static_cast<int>(width - 1),
        static_cast<unsigned long long>(value));
}

} // namespace

int TTarWriter::Entry(const std::string &name, std::string_view content, char type)
{
    if (name.empty() || name.size() > 100)
        return ENAMETOOLONG;
    char h[512];
    std::memset(h, 0, sizeof h);
    std::copy(name.begin(), name.end(), h);
    Octal(h + 100, 8, type == '5' ? 0755 : 0644);
    Octal(h + 108, 8, 0);
    Octal(h + 116, 8, 0);
    Octal(h + 124, 12, content.size());
    Octal(h + 136, 12, static_cast<std::uint64_t>(FTime));
    std::memset(h + 148, ' ', 8);
    h[156] = type;
    const auto put = [&](std::size_t at, std::string_view text) {
        std::copy(text.begin(), text.end(), h + at);
    };
    put(257, std::string_view("ustar\0", 6));
    put(263, "00");
    put(265, "root");
    put(297, "root");
    unsigned sum = 0;
    for (const char c : h)
        sum += static_cast<unsigned char>(c);
    std::snprintf(h + 148, 8, "%06o", sum);
    h[155] = ' ';
    if (const int err = WriteAll(FFd, std::string_view(h, sizeof h)))
        return err;
    if (content.empty())
        return 0;
    if (const int err = WriteAll(FFd, content))
        return err;
    const std::size_t pad = (512 - content.size() % 512) % 512;
    static constexpr char Zeros[512] = {};
    return pad ? WriteAll(FFd, std::string_view(Zeros, pad)) : 0;
}

int TTarWriter::Folder(const std::string &name) { return Entry(name + "/", {}, '5'); }

int TTarWriter::File(const std::string &name, std::string_view content)
{
    return Entry(name, content, '0');
}

int TTarWriter::Finish()
{
    static constexpr char Zeros[1024] = {};
    return WriteAll(FFd, std::string_view(Zeros, sizeof Zeros));
}
