// Copyright the RX4160A project contributors; licensed under the MIT licence.
#pragma once

// Replays an instrument transcript against a simulated device. A transcript is a text file:
//
//   # a comment
//   device rx4160 seed=1 noise=0 clock=manual   the device to build (the first line that counts)
//   > *ESE 32                                   a program message, written with END
//   < 32                                        the next response, exactly
//   <~ 1e-6 5.0,5.0                             numbers within a tolerance, as many as listed
//   </ ^RX Project,RX4160A,                     a regular expression the response matches
//   <!                                          no response comes (the read times out)
//   advance 20ms                                moves a manual clock (ns, us, ms, s)
//   input volt_dc 0.05                          the signal at an input (named as the options)
//   trigger                                     a bus trigger (word-serial trigger)
//   external rising|falling                     an edge at the external trigger input
//   ttl 3                                       a pulse on TTL trigger line 3
//   poll 64                                     a serial poll gives this status byte
//   clear                                       a device clear
//   pulses 3 2                                  the instrument drove 2 pulses on TTL line 3
//   register 0x24 1                             an A16 register read gives this value
//
// Every failing line is reported with its file and line number.

#include <string>
#include <vector>

namespace simtest {

// Runs the transcript in `path`; returns one message per failed expectation.
std::vector<std::string> runTranscript(const std::string& path);

}  // namespace simtest
