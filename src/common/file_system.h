#pragma once

// Small file services shared by the ini file, the logs and the exports.
// Paths are UTF-8; the Windows half converts them to wide strings.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates one directory level; true when the directory exists afterwards.
bool CreateDirectoryLevel(const std::string& path);

// The whole file as bytes, or nothing when it cannot be opened or is no regular file
// (a device such as /dev/zero or a pipe, which may never end).
std::optional<std::string> ReadWholeFile(const std::string& path);

// What tells one content of a regular file from another without reading it: its size,
// its last write and status change times (to the finest unit the system keeps) and the
// file's identity, so that a file replaced by a rename differs too. `Settled` is false
// while the last write is so recent (2 s, a coarse file system's time unit) that another
// write could still come within the same time value: such a stamp proves nothing.
struct TFileStamp {
  std::uint64_t Size = 0;
  std::int64_t Written = 0;
  std::int64_t Changed = 0;
  std::uint64_t Volume = 0;
  std::uint64_t Identity = 0;
  bool Settled = false;
  bool SameContentAs(const TFileStamp& other) const {
    return Settled && other.Settled && Size == other.Size && Written == other.Written &&
           Changed == other.Changed && Volume == other.Volume && Identity == other.Identity;
  }
};
// Nothing when the path is no regular file.
std::optional<TFileStamp> FileStampOf(const std::string& path);
// ReadWholeFile with the stamp of the file it read, taken from the open file.
struct TStampedBytes {
  std::string Bytes;
  TFileStamp Stamp;
};
std::optional<TStampedBytes> ReadWholeFileStamped(const std::string& path);

// Writes a sibling temporary file, flushes it to disk and renames it over `path`,
// so a crash leaves either the old or the new content. A file marked read-only is
// refused and stays as it is; a replaced file keeps its mode. Throws FileError.
void WriteFileAtomic(const std::string& path, std::string_view data);

// Opens for appending (creating when missing), writes, closes. False on any failure.
bool AppendToFile(const std::string& path, std::string_view data);

// As AppendToFile, and the data is on the disk (fsync / FlushFileBuffers) before it returns
// true: what a crash or a power cut must not lose.
bool AppendToFileDurably(const std::string& path, std::string_view data);

bool RemoveFile(const std::string& path);

// Full path of the running executable (the host program when we are a DLL).
std::string ExecutablePath();

// Directory part of a path, with its trailing separator ("" when there is none).
std::string DirectoryOf(const std::string& path);

}  // namespace vantrel
