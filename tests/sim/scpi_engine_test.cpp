// Copyright the RX4160A project contributors; licensed under the MIT licence.
#include <gtest/gtest.h>

#include <string>

#include "scpi/common_commands.h"
#include "scpi/engine.h"
#include "scpi/format.h"
#include "scpi/settings.h"

namespace {

using sim::scpi::Call;
using sim::scpi::Engine;

// A small instrument behind the real engine: a value to set and read, a query that waits for
// `ready`, and an operation that stays pending while `pending` is set.
class TestInstrument : public sim::scpi::Instrument {
  public:
    // The handlers capture this, so the object must stay at the address where it was built.
    TestInstrument() : engine(*this) {
        sim::scpi::addCommonCommands(engine);
        sim::scpi::addNumericSetting(engine,
                                     {"VALue", sim::scpi::NumericSpec::between(0, 100).whole(),
                                      [this](Call&) { return value; },
                                      [this](Call&, double v) { value = static_cast<int>(v); }});
        // hold() without a reply keeps the query open. The engine calls the handler again on
        // resume(), and the query ends once a call replies.
        engine.add({"WAIT?", [this](Call& call) {
                        if (!ready) {
                            call.hold();
                            return;
                        }
                        call.reply("42");
                    }});
    }
    std::string identification() override { return "Test,Engine,0,0"; }
    void reset() override { value = 0; }
    std::optional<int> selfTest(bool) override { return 0; }
    bool operationPending() override { return pending; }

    void send(std::string_view text) { engine.receive(text, true); }
    // The whole response as the controller would read it, or "" when there is none yet.
    std::string response() {
        // Up to 1 MiB is taken at once, so a response without its end shows up as "<no end>" in a
        // comparison.
        bool end = false;
        std::string text = engine.takeOutput(1 << 20, end);
        return end ? text : text + "<no end>";
    }
    // Takes one entry off the error queue. The query is itself a message, so read any waiting
    // response first or it is interrupted.
    std::string nextError() {
        send("SYST:ERR?");
        return response();
    }

    int value = 0;
    bool ready = false;
    bool pending = false;
    // Declared last, so the fields used by its handlers exist before it and are destroyed after
    // it.
    Engine engine;
};

TEST(ScpiEngine, HeldQueryAnswersOnceReadyWithoutBlockingTheWriter) {
    TestInstrument t;
    t.send("VAL 5;WAIT?;VAL 6");
    EXPECT_EQ(t.value, 5);  // the writer returned; what follows the held query waits
    EXPECT_FALSE(t.engine.hasOutput());
    t.engine.readRequested();  // a response is on its way: not unterminated
    // The query is not ready yet, so this retry holds it again without output.
    t.engine.resume();
    EXPECT_FALSE(t.engine.hasOutput());
    t.ready = true;
    t.engine.resume();
    EXPECT_EQ(t.response(), "42\n");
    EXPECT_EQ(t.value, 6);
    EXPECT_EQ(t.nextError(), "+0,\"No error\"\n");
}

// A new message discards the held query together with the units behind it. VAL 9 never runs, the
// new query answers 0, and becoming ready later revives nothing.
TEST(ScpiEngine, NewMessageInterruptsAHeldQuery) {
    TestInstrument t;
    t.send("WAIT?;VAL 9");
    t.send("VAL?");
    EXPECT_EQ(t.response(), "0\n");
    t.ready = true;
    t.engine.resume();
    EXPECT_FALSE(t.engine.hasOutput());
    EXPECT_EQ(t.value, 0);
    EXPECT_EQ(t.nextError(), "-410,\"Query INTERRUPTED\"\n");
}

// Here later messages do not interrupt, because no query is open: they queue behind *WAI. On
// resume VAL 5, VAL 7 and VAL? run in that order, so the answer is 7.
TEST(ScpiEngine, MessagesBehindAWaitRunInOrder) {
    TestInstrument t;
    t.pending = true;
    t.send("*WAI;VAL 5");
    t.send("VAL 7");
    t.send("VAL?");
    EXPECT_EQ(t.value, 0);
    t.pending = false;
    t.engine.resume();
    EXPECT_EQ(t.response(), "7\n");
    EXPECT_EQ(t.nextError(), "+0,\"No error\"\n");
}

// Unlike the queued case above, the first VAL? has already answered when the wait begins. The next
// message drops that answer and the wait, so its own query answers although the operation is still
// pending.
TEST(ScpiEngine, ResponseLeftUnreadBeforeAWaitIsInterruptedByTheNextMessage) {
    TestInstrument t;
    t.pending = true;
    t.send("VAL?;*WAI");
    t.send("VAL?");
    EXPECT_EQ(t.response(), "0\n");
    EXPECT_EQ(t.nextError(), "-410,\"Query INTERRUPTED\"\n");
}

TEST(ScpiEngine, ResponseIsTakenInPiecesWithEndOnTheLast) {
    TestInstrument t;
    t.send("*IDN?");
    bool end = true;
    // The response is 16 bytes with its line feed. The first five leave the rest queued, so end is
    // false and the message-available bit stays set until the last piece is taken.
    EXPECT_EQ(t.engine.takeOutput(5, end), "Test,");
    EXPECT_FALSE(end);
    EXPECT_TRUE(t.engine.status().statusByte() & sim::scpi::stb::kMessageAvailable);
    EXPECT_EQ(t.engine.takeOutput(100, end), "Engine,0,0\n");
    EXPECT_TRUE(end);
    EXPECT_FALSE(t.engine.status().statusByte() & sim::scpi::stb::kMessageAvailable);
}

TEST(ScpiEngine, MessageIsExecutedOnlyAtEnd) {
    TestInstrument t;
    t.engine.receive("VAL ", false);
    t.engine.receive("3", false);
    EXPECT_EQ(t.value, 0);
    // The three pieces join to "VAL 33\n"; running them early would have set 3.
    t.engine.receive("3\n", true);
    EXPECT_EQ(t.value, 33);
}

TEST(ScpiEngine, OverlongMessageIsDroppedUpToItsEnd) {
    TestInstrument t;
    // Either chunk alone fits behind "VAL 9", but the two together exceed the capacity by at least
    // one byte.
    const std::string chunk(Engine::kInputCapacity / 2 + 1, ' ');
    t.engine.receive("VAL 9", false);
    t.engine.receive(chunk, false);
    t.engine.receive(chunk, false);  // overruns
    t.engine.receive("more", false);
    // The tail looks like a valid command but still belongs to the overrun message. Input is
    // accepted again only after the END that comes with it.
    t.engine.receive(";VAL 8", true);
    EXPECT_EQ(t.value, 0);
    t.send("VAL 4");
    EXPECT_EQ(t.value, 4);
    EXPECT_EQ(t.nextError(), "-363,\"Input buffer overrun\"\n");
}

TEST(ScpiEngine, DeviceClearDropsHeldUnitsAndOutput) {
    TestInstrument t;
    t.send("*IDN?");
    t.engine.deviceClear();
    EXPECT_FALSE(t.engine.hasOutput());
    t.send("WAIT?;VAL 3");
    t.engine.deviceClear();
    t.ready = true;
    t.engine.resume();
    EXPECT_EQ(t.value, 0);
    EXPECT_FALSE(t.engine.hasOutput());
    EXPECT_EQ(t.nextError(), "+0,\"No error\"\n");
}

TEST(ScpiEngine, OperationCompleteIsSetWhenThePendingOperationEnds) {
    TestInstrument t;
    t.pending = true;
    // Reading the event register clears it, so bits left from the start cannot disturb the checks
    // below.
    t.send("*ESR?");
    t.response();
    t.send("*OPC");
    t.send("*ESR?");
    EXPECT_EQ(t.response(), "0\n");
    t.pending = false;
    t.engine.resume();
    t.send("*ESR?");
    // Bit 0, operation complete, appears only after resume() finds nothing pending.
    EXPECT_EQ(t.response(), "1\n");
}

// A read request is an error only when no answer can come. The VAL? waiting behind *WAI counts as
// an answer to come, so the second request queues nothing.
TEST(ScpiEngine, ReadWithNothingToAnswerIsUnterminated) {
    TestInstrument t;
    t.engine.readRequested();
    EXPECT_EQ(t.nextError(), "-420,\"Query UNTERMINATED\"\n");
    t.send("*CLS");
    t.pending = true;
    t.send("*WAI;VAL?");  // an answer will come
    t.engine.readRequested();
    t.pending = false;
    t.engine.resume();
    EXPECT_EQ(t.response(), "0\n");
    EXPECT_EQ(t.nextError(), "+0,\"No error\"\n");
}

TEST(ScpiEngine, ObserverSeesEveryMessageAsReceived) {
    TestInstrument t;
    std::vector<std::string> seen;
    t.engine.setMessageObserver([&seen](std::string_view text) { seen.emplace_back(text); });
    t.engine.receive("VAL 1;", false);
    t.engine.receive("VAL?\n", true);
    t.send("FOO");
    // Pieces are joined and reported once, at END, with the line feed kept. FOO is reported
    // although it is no known command.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "VAL 1;VAL?\n");
    EXPECT_EQ(seen[1], "FOO");
}

}  // namespace
