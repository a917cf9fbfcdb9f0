#pragma once
// Font files kept gzip-compressed (the installed X fonts: .pcf.gz, .bdf.gz):
// recognising them and unpacking them into memory with a bounded size, so
// that a reader sees the plain format.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The largest unpacked font accepted (the biggest installed fonts are a few MB).
constexpr size_t kMaxUnpackedFontSize = size_t{256} << 20;

// True when the file starts with the gzip signature.
bool IsGzipFile(const std::filesystem::path& path);
// Reads the file's first bytes, at most size, as they lie on the disk;
// answers how many were read (0 when the file cannot be read).
size_t ReadFileHead(const std::filesystem::path& path, uint8_t* head, size_t size);
// True when the name ends in ".gz" (any case): such a file is not written in place.
bool HasCompressedFontName(const std::filesystem::path& path);
// The file name without its ".gz" ending ("6x13.pcf.gz" gives "6x13.pcf").
std::filesystem::path UncompressedFontName(const std::filesystem::path& path);

// Unpacks a gzip file (several members are joined) into `out`. False, with a
// reason in `error`, for a damaged or truncated stream or one that unpacks to
// more than `limit` bytes.
bool UnpackGzipFile(const std::filesystem::path& path, std::vector<uint8_t>& out, std::string& error,
                    size_t limit = kMaxUnpackedFontSize);
// The same for bytes in memory.
bool UnpackGzipData(const uint8_t* data, size_t size, std::vector<uint8_t>& out, std::string& error,
                    size_t limit = kMaxUnpackedFontSize);

// The unpacked bytes of a gzip file, shared. The last file unpacked is kept
// while its size and time stay the same, so that probing it with every
// converter and then reading it unpacks it once. Null, with a reason in
// `error`, as UnpackGzipFile.
std::shared_ptr<const std::vector<uint8_t>> SharedUnpackedGzipFile(const std::filesystem::path& path,
                                                                   std::string& error);
// Lets go of the bytes kept by SharedUnpackedGzipFile (the reason a file
// could not be unpacked is kept).
void ReleaseUnpackedGzipFiles();
// Why a gzip-compressed file cannot be unpacked ("the unpacked font is too
// large", "damaged compressed data"); empty for a file that unpacks or is
// not compressed. The file probed last is not unpacked again for it.
std::string CompressedFontFailure(const std::filesystem::path& path);

// Reads a whole font file, unpacking a gzip-compressed one; the unpacked
// bytes are those kept by SharedUnpackedGzipFile, not a copy, so that every
// converter probing a large compressed file holds it once. Null, with a
// reason in `error`, when the file cannot be read, is damaged, or holds more
// than `limit` bytes (a compressed file: unpacked, and never more than
// kMaxUnpackedFontSize).
std::shared_ptr<const std::vector<uint8_t>> ReadFontFileBytes(const std::filesystem::path& path, std::string& error,
                                                              size_t limit);
