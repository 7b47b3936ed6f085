// URLs as they are shown.
#pragma once

#include <cstddef>
#include <string>

namespace hastool {

/// Makes URLs appear whole in what is told from now on, as --show-urls asks for.
void showUrls();

/// A text for eyes and logs: of each URL in it the password and the query are left out, which hold
/// what gives access. "http://me:secret@host/a?token=1: gone" becomes "http://me:...@host/a?...:
/// gone". A second time changes nothing.
std::string withoutSecrets(const std::string& text);

/// A line of a document, "http://host/a?...:12", that withoutSecrets() leaves as it is.
std::string placeIn(const std::string& url, size_t line);

} // namespace hastool
