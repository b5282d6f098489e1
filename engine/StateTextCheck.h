#pragma once

#include <string_view>

// State bytes come from project files that users share and edit by hand. The framework's
// XML parser reads past its buffer on text that ends inside a UTF-8 sequence and loops for
// ever on some constructs, so the text is checked before it reaches the parser.

// The XML text that the framework's binary unwrapping would parse: the bytes after the
// eight-byte header, as many as the length field says and the data holds, up to the first
// zero byte. Empty when the header is not acceptable.
std::string_view stateTextOf (const void* data, int sizeInBytes) noexcept;

// True when the text is a document of the plain form that the product writes: valid UTF-8,
// an optional leading XML declaration, one root element whose elements carry quoted
// attributes (each name once per element) and contain nothing but elements, white space and
// comments, with the five predefined entities and character references only, nested at
// most maximumStateDepth deep. Runs in time linear in the text's length.
bool isPlainStateDocument (std::string_view text);

constexpr int maximumStateDepth = 32;

// False when the framework's number reader would take the number at the start of the text
// for another one: it keeps 18 digits and drops the rest, and it counts an exponent in a
// plain int, which overflows on long exponents, and refuses to scale beyond a double's
// range. Text without digits, which the reader takes as 0, and whatever follows the number
// are the reader's business; so are "nan" and "inf", which it reads as they are.
bool isNumberTheReaderTakesExactly (std::string_view text) noexcept;
