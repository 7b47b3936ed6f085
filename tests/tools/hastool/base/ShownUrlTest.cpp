#include <hastool/base/ShownUrl.h>

#include <string>
#include <utility>

#include <gtest/gtest.h>

using hastool::withoutSecrets;

TEST(ShownUrl, LeavesOutPasswordsAndQueries) {
    const std::pair<std::string, std::string> rows[] = {
        {"http://host/a", "http://host/a"},
        {"http://host/a?token=1", "http://host/a?..."},
        {"http://host?token=1", "http://host?..."},
        {"http://host/a?token=1#part", "http://host/a?..."},
        {"http://host/a?", "http://host/a?..."},
        {"http://me:secret@host:8080/a", "http://me:...@host:8080/a"},
        {"http://me:s@cret@host/a", "http://me:...@host/a"},
        {"http://me@host/a:b@c", "http://me@host/a:b@c"},
        {"http://[::1]:80/a?b", "http://[::1]:80/a?..."},
        {"socks5://me:secret@proxy", "socks5://me:...@proxy"},
        {"http://host/a?token=1: HTTP 404", "http://host/a?...: HTTP 404"},
        {"\"http://host/a?token=1\" and https://b/?c, http://d?e.",
         "\"http://host/a?...\" and https://b/?..., http://d?...."},
        {"no URL: 1 ? 2 : 3", "no URL: 1 ? 2 : 3"},
        {"://?", "://?..."},
        {"", ""},
    };
    for (const auto& [text, shown] : rows) {
        EXPECT_EQ(withoutSecrets(text), shown);
        EXPECT_EQ(withoutSecrets(shown), shown);
    }
}

TEST(ShownUrl, PlacesInADocumentKeepTheirLine) {
    const std::string place = hastool::placeIn("http://host/a?token=1", 12);
    EXPECT_EQ(place, "http://host/a?...:12");
    EXPECT_EQ(withoutSecrets(place + ": not a number"), place + ": not a number");
}
