// URLs as they are shown.
#pragma once

#include <cstddef>
#include <string>

namespace hastool {

/// Makes URLs appear whole in all messages from now on, as --show-urls asks for.
void showUrls();

/// Whether that has been asked for.
bool showsUrls();

/// A text for eyes and logs: each URL in it loses its password and its query, which may give access
/// to what it names. "http://me:secret@host/a?token=1: gone" becomes "http://me:...@host/a?...:
/// gone". To call it again on the result changes nothing.
std::string withoutSecrets(const std::string& text);

/// A line of a document, "http://host/a?...:12", that withoutSecrets() leaves as it is.
std::string placeIn(const std::string& url, size_t line);

} // namespace hastool
