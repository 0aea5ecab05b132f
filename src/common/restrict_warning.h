#pragma once

// GCC 12 reports -Wrestrict inside libstdc++'s char_traits.h for some std::string copies
// it inlines at -O2 and above (GCC bug 105651): a short literal assigned, a text inserted
// or concatenated. Source and target never overlap there. The two marks exempt only the
// statements between them, so a real overlap elsewhere is still reported.

#if defined(__GNUC__) && !defined(__clang__)
#define VANTREL_STRING_COPY_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wrestrict\"")
#define VANTREL_STRING_COPY_END _Pragma("GCC diagnostic pop")
#else
#define VANTREL_STRING_COPY_BEGIN
#define VANTREL_STRING_COPY_END
#endif
