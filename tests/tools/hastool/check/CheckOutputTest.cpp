#include "CheckedFolder.h"

#include <hastool/base/ShownUrl.h>
#include <hastool/check/CheckJson.h>
#include <hastool/check/CheckText.h>
#include <hastool/check/FolderSource.h>
#include <hastool/report/CheckPage.h>

#include <string>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

namespace {

using namespace hastool;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr RuleCard kLong = {"test-long", Severity::Error, "RFC 0, 1.2", "It is too long",
                            "Make it shorter."};
constexpr RuleCard kOdd = {"test-odd", Severity::Note, "RFC 0, 3", "It is odd", "Look at it."};

Evidence someEvidence() {
    Evidence evidence;
    evidence.url = "http://me:secret@host/a.m3u8?token=1";
    evidence.duration = 8;
    CheckedRendition rendition;
    rendition.name = "640x360, 1000 kbit/s";
    rendition.bandwidth = 1000000;
    for (int i = 0; i < 2; ++i) {
        CheckedSegment segment;
        segment.name = "segment " + std::to_string(i);
        segment.start = 4 * i;
        segment.seconds = 4;
        segment.isFetched = i == 0;
        segment.answer.ok = i == 0;
        segment.answer.bytes = 450000;
        rendition.segments.push_back(segment);
    }
    evidence.renditions.push_back(rendition);
    return evidence;
}

Findings someFindings() {
    Findings findings;
    findings.add(kOdd, {}, "an odd thing");
    for (int i = 0; i < 12; ++i)
        findings.add(
            kLong, {"640x360, 1000 kbit/s", "segment 0", placeIn("http://host/a.m3u8?token=1", 5)},
            "6.4 s <of> 6 s");
    return findings;
}

TEST(CheckText, TellsFindingsRenditionsAndCounts) {
    const std::string text = toText(someEvidence(), someFindings());
    EXPECT_THAT(text, HasSubstr("http://me:...@host/a.m3u8?...\n"
                                "HLS, recorded, 8.0 s, 1 rendition, 1 of 2 segments, 450.0 kB\n"
                                "\n"
                                "error  test-long  (RFC 0, 1.2)\n"
                                "  It is too long\n"
                                "    640x360, 1000 kbit/s, segment 0: 6.4 s <of> 6 s\n"
                                "      http://host/a.m3u8?...:5\n"));
    EXPECT_THAT(text, HasSubstr("    ... and 2 more like it\n"
                                "\n"
                                "note  test-odd  (RFC 0, 3)\n"
                                "  It is odd\n"
                                "    an odd thing\n"));
    EXPECT_THAT(text, HasSubstr("900 kbit/s"));
    EXPECT_THAT(text, HasSubstr("1 of 2"));
    EXPECT_THAT(text, testing::EndsWith("\n12 errors, 0 warnings, 1 note\n"));
    EXPECT_THAT(text, Not(HasSubstr("token")));
}

TEST(CheckText, TellsWhenThereIsNoManifest) {
    Evidence evidence;
    evidence.documents.emplace_back();
    EXPECT_EQ(headline(evidence), "no manifest could be had");
}

TEST(CheckText, LetsNothingControlTheTerminal) {
    Evidence evidence = someEvidence();
    evidence.renditions[0].name = "a\x1b[31m";
    Findings findings;
    findings.add(kOdd, {"a\x1b[31m", "\x1b]0;x\x07", "\x1b"}, "\x1b[2J");
    const std::string text = toText(evidence, findings);
    EXPECT_EQ(text.find('\x1b'), std::string::npos);
    EXPECT_EQ(text.find('\x07'), std::string::npos);
}

TEST(CheckText, NamesAFolderWithoutTheHostThatStandsForIt) {
    EXPECT_EQ(shownPlace(std::string(FolderSource::kUrl) + "a.m3u8:12"), "a.m3u8:12");
    EXPECT_EQ(shownPlace("http://host/a.m3u8"), "http://host/a.m3u8");
}

TEST(CheckJson, HasTheKeysOfTheManual) {
    const auto json = toJson(someEvidence(), someFindings());
    EXPECT_EQ(json["url"], "http://me:...@host/a.m3u8?...");
    EXPECT_EQ(json["format"], "HLS");
    EXPECT_EQ(json["live"], false);
    EXPECT_EQ(json["duration_s"], 8);
    EXPECT_EQ(json["followed_s"], nullptr);
    EXPECT_EQ(json["cut_short"], nullptr);
    EXPECT_EQ(json["errors"], 12);
    EXPECT_EQ(json["notes"], 1);
    ASSERT_EQ(json["findings"].size(), Findings::kMostAlike + 1);
    const auto& first = json["findings"][0];
    EXPECT_EQ(first["severity"], "error");
    EXPECT_EQ(first["code"], "test-long");
    EXPECT_EQ(first["clause"], "RFC 0, 1.2");
    EXPECT_EQ(first["where"], "http://host/a.m3u8?...:5");
    const auto& rendition = json["renditions"][0];
    EXPECT_EQ(rendition["declared_bps"], 1000000);
    EXPECT_EQ(rendition["peak_bps"], 900000);
    EXPECT_EQ(rendition["segments"], 2);
    EXPECT_EQ(rendition["fetched"], 1);
}

TEST(CheckPage, ShowsFindingsAndHoldsItsCharts) {
    const std::string page = checkPage(someEvidence(), someFindings());
    EXPECT_THAT(page, HasSubstr("6.4 s &lt;of&gt; 6 s"));
    EXPECT_THAT(page, HasSubstr("<code>test-long</code>"));
    EXPECT_THAT(page, HasSubstr("... and 2 more like it"));
    EXPECT_THAT(page, HasSubstr("data-chart=\"rates\""));
    EXPECT_THAT(page, Not(HasSubstr("token")));
    EXPECT_THAT(page, Not(HasSubstr("src=")));
}

TEST(CheckPage, DrawsNothingWithoutSegments) {
    Evidence evidence = someEvidence();
    evidence.renditions[0].segments.clear();
    const std::string page = checkPage(evidence, Findings());
    EXPECT_THAT(page, HasSubstr("Nothing was found."));
    EXPECT_THAT(page, Not(HasSubstr("data-chart=\"rates\"")));
}

} // namespace
