// SPDX-License-Identifier: MIT
// Zip archives made with libzip in memory, as the studio's server makes its icon bundles.
#pragma once

#include <zip.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace testing_support {

// Turns a list of entries into the bytes of one archive: each is added deflated, and AES-256
// encrypted if flagged, to an archive over a memory buffer, which is read back into a string after
// closing. Failing to open, add, encrypt or close throws std::runtime_error.
struct ZipEntry {
    std::string name;
    std::string data;
    bool encrypted = false;
};

inline std::string zipOf(const std::vector<ZipEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) throw std::runtime_error(zip_error_strerror(&error));
    zip_error_fini(&error);
    // zip_close drops the archive's own reference, so this extra one keeps the buffer alive until
    // zip_source_free.
    zip_source_keep(buffer); // read back after zip_close
    for (const ZipEntry& e : entries) {
        // The final 0 leaves ownership with the entry: libzip borrows the bytes and reads them at
        // zip_close, so entries must outlive that call.
        zip_source_t* data = zip_source_buffer(archive, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = data ? zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) throw std::runtime_error("cannot add " + e.name + ": " + zip_strerror(archive));
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
        if (e.encrypted &&
            zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), ZIP_EM_AES_256, "quiver") != 0)
            throw std::runtime_error("cannot encrypt " + e.name + ": " + zip_strerror(archive));
    }
    // The members are compressed, encrypted and written only here, so the buffer must not be read
    // earlier.
    if (zip_close(archive) != 0) throw std::runtime_error(zip_strerror(archive));
    std::string bytes;
    zip_stat_t st;
    if (zip_source_stat(buffer, &st) == 0 && zip_source_open(buffer) == 0) {
        bytes.resize(st.size);
        const zip_int64_t got = zip_source_read(buffer, bytes.data(), st.size);
        zip_source_close(buffer);
        // A failed read (-1) gives an empty string, not an exception.
        bytes.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    }
    zip_source_free(buffer);
    return bytes;
}

} // namespace testing_support
