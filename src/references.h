// A name's character and entity references decoded, as --fix writes the name: &#220;, &#xDC; and
// XML's five entities (&amp; &lt; &gt; &quot; &apos;). Nothing else is an entity without its DOCTYPE.
#pragma once

#include <string>
#include <string_view>

#include "finding.h"

// Appends the text to out with its references decoded; false where one cannot be, `why` saying which
// (said) and why: kFixEntity, an entity it does not know; kFixReference, a character a name cannot
// hold (count: the code point, 0x110000 for none).
bool decodeReferences(std::string_view text, std::string& out, Finding& why);
