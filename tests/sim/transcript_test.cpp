// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "transcript.h"

namespace {

// Turns each .txt transcript in one directory into its own parameterised test, named after the
// file's stem, which replays the file and reports every returned failure separately.
std::vector<std::string> transcripts() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(RXSIM_TRANSCRIPT_DIR)) {
        if (entry.path().extension() == ".txt") names.push_back(entry.path().stem().string());
    }
    // directory_iterator gives no set order, so sorting keeps the test order stable.
    std::sort(names.begin(), names.end());
    return names;
}

class Transcript : public testing::TestWithParam<std::string> {};

TEST_P(Transcript, Replays) {
    const std::vector<std::string> failures =
        simtest::runTranscript(std::string(RXSIM_TRANSCRIPT_DIR) + "/" + GetParam() + ".txt");
    for (const std::string& failure : failures) ADD_FAILURE() << failure;
}

INSTANTIATE_TEST_SUITE_P(Sim, Transcript, testing::ValuesIn(transcripts()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             // GoogleTest accepts only letters, digits and underscores in this
                             // name, so file stems must keep to them.
                             return info.param;
                         });

}  // namespace
