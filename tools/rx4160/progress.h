// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// A one-line progress bar on stderr, drawn only when stderr is a terminal.

#include <string>

namespace rx4160 {

class Progress {
  public:
    Progress();
    ~Progress() { finish(); }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // `fraction` from 0 to 1; `state` a few words ("measuring", "waiting for trigger").
    void update(double fraction, const std::string& state);
    // Clears the line, so that messages after it start on a clean one.
    void finish();

  private:
    bool enabled_ = false;
    bool drawn_ = false;
};

}  // namespace rx4160
