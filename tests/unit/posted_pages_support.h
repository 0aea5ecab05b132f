#pragma once

// The pages the library posted (src/forms/web_post.h) are removed when a test ends; a
// copy of each stays among the kept files for the secret scan.

#include <filesystem>
#include <string>
#include <system_error>

#include "forms/web_post.h"
#include "test_support.h"

namespace vantrel {

// Copies every page posted so far to the kept files; nothing when there are none. Called
// before RemovePostedPages.
inline void KeepPostedPages() {
  if (const std::filesystem::path root = TestArtifactsRoot(); !root.empty()) {
    std::error_code ec;
    const std::filesystem::path kept = root / "posted-pages";
    std::filesystem::create_directories(kept, ec);
    for (const std::string& page : PostedPages()) {
      const std::filesystem::path from(std::u8string(page.begin(), page.end()));
      std::filesystem::copy_file(from, kept / from.filename(), std::filesystem::copy_options::skip_existing,
                                 ec);
    }
  }
}

}  // namespace vantrel
