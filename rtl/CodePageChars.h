// Characters of the Windows code pages that take two bytes: Japanese (932),
// simplified Chinese (936), Korean (949) and traditional Chinese (950). Their
// second byte may be 0x5C ("\") or 0x7C ("|"), so text in them is walked a
// character at a time, never a byte at a time.
#pragma once

#include <cstddef>
#include <string_view>

namespace dravik {

bool IsDoubleByteCodePage(int codePage);

// How many bytes the character at the start of `text` takes in `codePage`: 2
// for a lead byte followed by a byte that may follow it, otherwise 1. A lead
// byte cut off at the end is a character of its own. `text` is not empty.
std::size_t CodePageCharLength(int codePage, std::string_view text);

// Whether the byte at the start of `text` leads a double-byte character of
// `codePage` that is not there: the byte after it is missing or cannot follow
// it (as where a writer cut a name in the middle of a character). Such a byte
// is no character. `text` is not empty.
bool IsCutLeadByte(int codePage, std::string_view text);

// The same for UTF-8: a lead byte and the continuation bytes that follow it.
std::size_t Utf8CharLength(std::string_view text);

}  // namespace dravik
