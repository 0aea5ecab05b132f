#pragma once

// Small file services shared by the ini file, the logs and the exports.
// Paths are UTF-8; the Windows half converts them to wide strings.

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
