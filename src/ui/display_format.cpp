/*
 * Formats decimal text and sums it exactly, working on digit strings and integers throughout. Both
 * jobs start in ParseDecimal, which splits a text into a sign and two runs of digits. Formatting
 * then rounds, pads and groups those digits to suit the parsed format. A sum is held in two parts
 * at one common scale, a 64-bit fast part and a signed magnitude in base 1e9 limbs, and its value
 * is the two together. Text and Quotient therefore flush the fast part first, which changes
 * mutable state although they are const.
 */
#include "ui/display_format.h"

#include <algorithm>

namespace vantrel {

namespace {

constexpr std::uint32_t kLimbBase = 1000000000;

struct TDecimalText {
  bool Negative = false;
  std::string_view IntDigits;   // without leading zeros
  std::string_view FracDigits;  // as written
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<TDecimalText> ParseDecimal(std::string_view text) {
  TDecimalText d;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.Negative = text[i++] == '-';
  std::size_t intStart = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  std::size_t intEnd = i;
  std::size_t fracStart = i, fracEnd = i;
  if (i < text.size() && text[i] == '.') {
    fracStart = ++i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    fracEnd = i;
  }
  // The whole text must be consumed and at least one digit seen, so "3." and ".25" pass while ".",
  // "-" and "1e3" fail.
  if (i != text.size() || (intEnd == intStart && fracEnd == fracStart)) return std::nullopt;
  while (intStart < intEnd && text[intStart] == '0') ++intStart;
  // Both parts are views into the caller's text and valid only while it lives. An integer part
  // such as "000" ends up empty.
  d.IntDigits = text.substr(intStart, intEnd - intStart);
  d.FracDigits = text.substr(fracStart, fracEnd - fracStart);
  return d;
}

// --- magnitudes in base 1e9 --------------------------------------------------------

using TLimbs = std::vector<std::uint32_t>;

// Zero is the empty vector, and Compare looks at the length first, so high zero limbs have to go.
void Trim(TLimbs& a) {
  while (!a.empty() && a.back() == 0) a.pop_back();
}

TLimbs FromDigits(std::string_view digits) {
  TLimbs out;
  // Nine digits are cut from the right each time: "1234567890" gives limb 234567890, then limb 1.
  for (std::size_t end = digits.size(); end > 0;) {
    std::size_t begin = end >= 9 ? end - 9 : 0;
    std::uint32_t limb = 0;
    for (std::size_t k = begin; k < end; ++k) limb = limb * 10 + static_cast<std::uint32_t>(digits[k] - '0');
    out.push_back(limb);
    end = begin;
  }
  Trim(out);
  return out;
}

TLimbs FromUnsigned(std::uint64_t v) {
  TLimbs out;
  while (v != 0) {
    out.push_back(static_cast<std::uint32_t>(v % kLimbBase));
    v /= kLimbBase;
  }
  return out;
}

std::string ToDigits(const TLimbs& a) {
  if (a.empty()) return "0";
  std::string out = std::to_string(a.back());
  // Limbs below the top one need their leading zeros back: {5, 1} is "1000000005", not "15".
  for (std::size_t k = a.size() - 1; k-- > 0;) {
    std::string part = std::to_string(a[k]);
    out.append(9 - part.size(), '0');
    out += part;
  }
  return out;
}

int Compare(const TLimbs& a, const TLimbs& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t k = a.size(); k-- > 0;) {
    if (a[k] != b[k]) return a[k] < b[k] ? -1 : 1;
  }
  return 0;
}

void AddTo(TLimbs& a, const TLimbs& b) {
  if (a.size() < b.size()) a.resize(b.size(), 0);
  std::uint32_t carry = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    // At most 2 * 999999999 + 1 = 1999999999, which fits in 32 bits.
    std::uint32_t v = a[k] + carry + (k < b.size() ? b[k] : 0);
    carry = v >= kLimbBase ? 1 : 0;
    a[k] = carry ? v - kLimbBase : v;
  }
  if (carry) a.push_back(carry);
}

// a -= b, with a >= b.
void SubtractFrom(TLimbs& a, const TLimbs& b) {
  std::int64_t borrow = 0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    std::int64_t v = static_cast<std::int64_t>(a[k]) - borrow - (k < b.size() ? b[k] : 0);
    borrow = v < 0 ? 1 : 0;
    a[k] = static_cast<std::uint32_t>(v < 0 ? v + kLimbBase : v);
  }
  Trim(a);
}

void MultiplySmall(TLimbs& a, std::uint32_t m) {
  std::uint64_t carry = 0;
  for (auto& limb : a) {
    std::uint64_t v = static_cast<std::uint64_t>(limb) * m + carry;
    limb = static_cast<std::uint32_t>(v % kLimbBase);
    carry = v / kLimbBase;
  }
  while (carry != 0) {
    a.push_back(static_cast<std::uint32_t>(carry % kLimbBase));
    carry /= kLimbBase;
  }
  Trim(a);
}

void MultiplyPow10(TLimbs& a, int n) {
  // Multiplying by the limb base moves the number up one limb, so 10^20 takes two such steps and a
  // last factor of 100.
  for (; n >= 9; n -= 9) MultiplySmall(a, kLimbBase);
  static constexpr std::uint32_t kPow[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  if (n > 0) MultiplySmall(a, kPow[n]);
}

// a /= d (d below 2^33), floor.
void DivideSmall(TLimbs& a, std::uint64_t d) {
  std::uint64_t rem = 0;
  for (std::size_t k = a.size(); k-- > 0;) {
    // The remainder is below d, so with d under 2^33 this stays below 2^63 and the quotient fits
    // one limb.
    std::uint64_t cur = rem * kLimbBase + a[k];
    a[k] = static_cast<std::uint32_t>(cur / d);
    rem = cur % d;
  }
  Trim(a);
}

// (a, aNeg) += (b, bNeg)
void AddSigned(TLimbs& a, bool& aNeg, const TLimbs& b, bool bNeg) {
  if (b.empty()) return;
  if (a.empty() || aNeg == bNeg) {
    if (a.empty()) aNeg = bNeg;
    AddTo(a, b);
    return;
  }
  if (Compare(a, b) >= 0) {
    SubtractFrom(a, b);
  } else {
    // Here b is the larger magnitude and const, so b - a is built in a copy and takes b's sign.
    TLimbs r = b;
    SubtractFrom(r, a);
    a = std::move(r);
    aNeg = bNeg;
  }
  // Equal magnitudes cancel to zero, which is kept non-negative so that it prints without a minus.
  if (a.empty()) aNeg = false;
}

// Digits with a point before the last `scale` of them.
std::string WithPoint(std::string digits, int scale, bool negative) {
  if (scale > 0) {
    // Leaves a digit before the point: with scale 2, "5" is padded to "005" and becomes "0.05".
    if (static_cast<int>(digits.size()) <= scale) digits.insert(0, scale + 1 - digits.size(), '0');
    digits.insert(digits.size() - scale, 1, '.');
  }
  return (negative ? "-" : "") + digits;
}

}  // namespace

std::optional<TNumberFormat> ParseNumberFormat(std::string_view format) {
  auto isFormatChar = [](char c) { return c == '0' || c == '#' || c == ',' || c == '.'; };
  auto first = std::find_if(format.begin(), format.end(), isFormatChar);
  if (first == format.end()) return std::nullopt;
  // base() of the reverse match points just past the last format character, so "$#,##0.00 kg"
  // splits into "$", "#,##0.00" and " kg".
  auto last = std::find_if(format.rbegin(), format.rend(), isFormatChar).base();
  std::string_view body(first, last);
  if (body.find_first_of("0#") == std::string_view::npos) return std::nullopt;
  TNumberFormat f;
  f.Prefix.assign(format.begin(), first);
  f.Suffix.assign(last, format.end());
  std::size_t point = body.find('.');
  std::string_view intPart = body.substr(0, point);
  if (point != std::string_view::npos) {
    std::string_view fracPart = body.substr(point + 1);
    f.Decimals = static_cast<int>(
        std::count_if(fracPart.begin(), fracPart.end(), [](char c) { return c == '0' || c == '#'; }));
  }
  f.MinIntDigits = static_cast<int>(std::count(intPart.begin(), intPart.end(), '0'));
  f.Thousands = intPart.find(',') != std::string_view::npos;
  return f;
}

std::string FormatNumberText(std::string_view text, std::string_view format) {
  auto f = ParseNumberFormat(format);
  auto d = ParseDecimal(text);
  if (!f || !d) return std::string(text);

  // All kept digits in one string, rounded half up on the first dropped digit.
  std::string digits(d->IntDigits);
  std::size_t intLen = digits.size();
  std::string_view frac = d->FracDigits;
  auto decimals = static_cast<std::size_t>(f->Decimals);
  digits.append(frac.substr(0, std::min(decimals, frac.size())));
  digits.append(decimals - std::min(decimals, frac.size()), '0');
  // The first dropped digit alone decides half up. "9.995" with two decimals keeps "999", which
  // carries through to "1000"; intLen grows from 1 to 2, giving "10.00".
  if (frac.size() > decimals && frac[decimals] >= '5') {
    std::size_t k = digits.size();
    while (k > 0 && digits[k - 1] == '9') digits[--k] = '0';
    if (k == 0) {
      digits.insert(digits.begin(), '1');
      ++intLen;
    } else {
      ++digits[k - 1];
    }
  }
  std::string intDigits = digits.substr(0, intLen);
  std::string fracDigits = digits.substr(intLen);
  std::size_t lead = intDigits.find_first_not_of('0');
  intDigits.erase(0, lead == std::string::npos ? intDigits.size() : lead);
  // '#' demands no digit, so "0.5" with "#.00" shows ".50", while "7" with "000" shows "007".
  if (static_cast<int>(intDigits.size()) < f->MinIntDigits)
    intDigits.insert(0, f->MinIntDigits - intDigits.size(), '0');
  if (f->Thousands) {
    // Working from the right keeps the remaining positions valid: 1234567 gets its commas at 4 and
    // then at 1.
    for (int k = static_cast<int>(intDigits.size()) - 3; k > 0; k -= 3) intDigits.insert(k, 1, ',');
  }
  // Tested on the rounded digits, so "-0.004" with "0.00" shows "0.00".
  bool zero = digits.find_first_not_of('0') == std::string::npos;
  std::string out = f->Prefix;
  if (d->Negative && !zero) out += '-';
  out += intDigits;
  if (f->Decimals > 0) out += '.' + fracDigits;
  out += f->Suffix;
  return out;
}

// --- TDecimalSum ----------------------------------------------------------------------

bool TDecimalSum::Add(std::string_view text) {
  auto d = ParseDecimal(text);
  if (!d) return false;
  ++count_;
  int fracLen = static_cast<int>(d->FracDigits.size());
  // The scale only grows, which keeps the padding below from going negative.
  if (fracLen > scale_) Rescale(fracLen);
  int pad = scale_ - fracLen;
  std::size_t total = d->IntDigits.size() + d->FracDigits.size() + static_cast<std::size_t>(pad);
  // Eighteen digits stay below 10^18 and fit a 64-bit integer. At scale 2, "1.5" counts as three
  // digits and becomes 150.
  if (total <= 18) {
    std::int64_t m = 0;
    for (char c : d->IntDigits) m = m * 10 + (c - '0');
    for (char c : d->FracDigits) m = m * 10 + (c - '0');
    for (int k = 0; k < pad; ++k) m *= 10;
    if (d->Negative) m = -m;
    std::int64_t sum = 0;
    // When the fast part would overflow, its old value moves to the limbs and the new number
    // starts it afresh.
    if (__builtin_add_overflow(fast_, m, &sum)) {
      Flush();
      fast_ = m;
    } else {
      fast_ = sum;
    }
    return true;
  }
  std::string digits(d->IntDigits);
  digits.append(d->FracDigits);
  digits.append(static_cast<std::size_t>(pad), '0');
  AddSigned(big_, bigNegative_, FromDigits(digits), d->Negative);
  return true;
}

void TDecimalSum::Flush() const {
  if (fast_ == 0) return;
  bool neg = fast_ < 0;
  // Negating as unsigned also gives the right magnitude for the lowest 64-bit value, which has no
  // positive counterpart.
  std::uint64_t mag = neg ? 0 - static_cast<std::uint64_t>(fast_) : static_cast<std::uint64_t>(fast_);
  AddSigned(big_, bigNegative_, FromUnsigned(mag), neg);
  fast_ = 0;
}

void TDecimalSum::Rescale(int scale) {
  // The fast part counts in units of the old scale, so it must join the limbs before they are
  // multiplied.
  Flush();
  MultiplyPow10(big_, scale - scale_);
  scale_ = scale;
}

std::string TDecimalSum::Text() const {
  Flush();
  return WithPoint(ToDigits(big_), scale_, bigNegative_);
}

std::string TDecimalSum::Quotient(std::int64_t divisor, int decimals) const {
  Flush();
  if (divisor <= 0) divisor = 1;
  auto q = static_cast<std::uint64_t>(divisor);
  // round(M * 10^d / (q * 10^s)) = floor(floor((2N + q * 10^k) / (2q)) / 10^k) with N and
  // k chosen so that N / 10^k = M * 10^(d - s).
  TLimbs n = big_;
  int k = scale_ - decimals;
  if (k < 0) {
    MultiplyPow10(n, -k);
    k = 0;
  }
  // Doubling both sides keeps the added half an integer. For 10.00 / 3 to one decimal, M = 1000
  // and k = 1: 2000 + 30 = 2030, / 6 = 338, / 10 = 33, shown as "3.3".
  MultiplySmall(n, 2);
  TLimbs half = FromUnsigned(q);
  MultiplyPow10(half, k);
  AddTo(n, half);
  Trim(n);
  DivideSmall(n, 2 * q);
  for (; k > 0; --k) DivideSmall(n, 10);
  // The rounding worked on the magnitude, so the sign is put back here, unless the result rounded
  // to zero.
  return WithPoint(ToDigits(n), decimals, bigNegative_ && !n.empty());
}

}  // namespace vantrel
