// SPDX-License-Identifier: MIT
// Icon bundles and pictures a hostile server could send, small on the wire and costly to
// read: an SVG root of a 40,000-digit width, PNG headers claiming 4096x4096 in a few hundred
// bytes, one picture behind thousands of archive entries, an SVG of 100,000 gradient stops.
// For the tests and the benchmark that open the more-games panel with each.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Zip.h"

namespace testing_support {

// An SVG whose root's width is a 1 and `zeros` zeros.
inline std::string longWidthSvg(std::size_t zeros = 40000) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1" + std::string(zeros, '0') +
           "\" height=\"8\"><rect width=\"8\" height=\"8\"/></svg>";
}

// An SVG of 64x64 filled with a gradient of `stops` stops.
inline std::string manyStopsSvg(std::size_t stops = 100000) {
    std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\"><defs>"
                      "<linearGradient id=\"g\">";
    for (std::size_t i = 0; i < stops; ++i) svg += "<stop offset=\"0.5\" stop-color=\"#f00\"/>";
    return svg + "</linearGradient></defs><rect width=\"64\" height=\"64\" fill=\"url(#g)\"/></svg>";
}

// An 8x8 SVG of exactly `bytes` bytes, padded inside an attribute (not a comment, which
// costs the parser next to nothing): as much to parse as its size says.
inline std::string heavySvg(std::size_t bytes) {
    const std::string head = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"><rect width=\"8\" "
                             "height=\"8\" fill=\"red\" class=\"",
                      tail = "\"/></svg>";
    if (bytes < head.size() + tail.size()) throw std::logic_error("heavySvg: too few bytes");
    return head + std::string(bytes - head.size() - tail.size(), 'x') + tail;
}

inline void put32(std::string& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xff);
}

inline void pngChunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    out += typed;
    put32(out, static_cast<std::uint32_t>(
                   crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

// A black 1-bit greyscale PNG of width x height: 4096x4096 packs to about 2 KB.
inline std::string blankPng(std::uint32_t width, std::uint32_t height) {
    std::string out("\x89PNG\r\n\x1a\n", 8), header;
    put32(header, width);
    put32(header, height);
    header += std::string("\x01\x00\x00\x00\x00", 5); // 1 bit, greyscale, deflate, no filter, no interlace
    pngChunk(out, "IHDR", header);
    const std::string rows(static_cast<std::size_t>(height) * (1 + (width + 7) / 8), '\0');
    uLongf packed = compressBound(static_cast<uLong>(rows.size()));
    std::string data(packed, '\0');
    if (compress2(reinterpret_cast<Bytef*>(data.data()), &packed, reinterpret_cast<const Bytef*>(rows.data()),
                  static_cast<uLong>(rows.size()), 9) != Z_OK)
        throw std::runtime_error("blankPng: zlib");
    data.resize(packed);
    pngChunk(out, "IDAT", data);
    pngChunk(out, "IEND", "");
    return out;
}

inline void put16le(std::string& out, std::uint32_t v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
}
inline void put32le(std::string& out, std::uint32_t v) {
    put16le(out, v & 0xffff);
    put16le(out, v >> 16);
}

// A zip of `entries` entries named "0.png", "1.png", ... that all point at the one stored copy
// of `data` at its start (the archive's own index says so; no library writes such a thing).
inline std::string sharedEntryZip(const std::string& data, std::uint32_t entries) {
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    const auto size = static_cast<std::uint32_t>(data.size());
    auto fields = [&](std::string& out) { // version .. extra length, shared by both headers
        put16le(out, 20);                 // version needed
        put16le(out, 0);                  // flags
        put16le(out, 0);                  // stored
        put32le(out, 0);                  // time and date
        put32le(out, crc);
        put32le(out, size);
        put32le(out, size);
    };
    const std::string first = "0.png";
    std::string zip;
    put32le(zip, 0x04034b50);
    fields(zip);
    put16le(zip, static_cast<std::uint32_t>(first.size()));
    put16le(zip, 0);
    zip += first + data;
    const auto directoryAt = static_cast<std::uint32_t>(zip.size());
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::string name = std::to_string(i) + ".png";
        put32le(zip, 0x02014b50);
        put16le(zip, 20); // made by
        fields(zip);
        put16le(zip, static_cast<std::uint32_t>(name.size()));
        put16le(zip, 0); // extra
        put16le(zip, 0); // comment
        put16le(zip, 0); // disk
        put16le(zip, 0); // internal attributes
        put32le(zip, 0); // external attributes
        put32le(zip, 0); // the one local header
        zip += name;
    }
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directoryAt;
    put32le(zip, 0x06054b50);
    put16le(zip, 0);
    put16le(zip, 0);
    put16le(zip, entries);
    put16le(zip, entries);
    put32le(zip, directorySize);
    put32le(zip, directoryAt);
    put16le(zip, 0);
    return zip;
}

// `count` PNGs of width x height, each a file of its own, and `extra` entries after them.
inline std::string manyPngsZip(std::size_t count, std::uint32_t width, std::uint32_t height,
                               const std::vector<ZipEntry>& extra = {}) {
    const std::string png = blankPng(width, height);
    std::vector<ZipEntry> entries;
    for (std::size_t i = 0; i < count; ++i) entries.push_back({"big" + std::to_string(i) + ".png", png});
    entries.insert(entries.end(), extra.begin(), extra.end());
    return zipOf(entries);
}

} // namespace testing_support
