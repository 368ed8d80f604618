// kt41-sim's options and fault descriptions.
#include "simulator/CommandLine.h"

#include <gtest/gtest.h>

namespace kt41::sim {
namespace {

TEST(SimCommandLine, FaultDescriptions) {
    std::string error;
    // A fault is its kind followed by comma-separated keys; numbers may be hexadecimal, and fc,
    // first and quantity choose which requests it hits.
    const auto late = ParseFault("late-reply,fc=23,first=0x0D10,skip=2,count=0,delay=300", &error);
    ASSERT_TRUE(late) << error;
    EXPECT_EQ(late->Kind, FaultKind::LateReply);
    EXPECT_EQ(late->Requests.FunctionCode, 23);
    EXPECT_EQ(late->Requests.First, 0x0D10);
    // Requests.Count stays empty because quantity was not given; the count key sets the fault's
    // own Count instead.
    EXPECT_FALSE(late->Requests.Count);
    EXPECT_EQ(late->Skip, 2);
    EXPECT_EQ(late->Count, 0);
    EXPECT_EQ(late->Delay.count(), 300);
    const auto drip = ParseFault("drip,gap=40,count=0", &error);
    ASSERT_TRUE(drip) << error;
    EXPECT_EQ(drip->Gap.count(), 40);
    const auto plain = ParseFault("exception,code=2", &error);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->ExceptionCode, 2);
    EXPECT_FALSE(plain->Requests.FunctionCode || plain->Requests.First);
    const auto connect = ParseFault("no-answer,fc=3,first=256,quantity=4", &error);
    ASSERT_TRUE(connect) << error;
    // Bytes 3, 1, 0, 0, 4 are function 3, address 256 and quantity 4, so the request matches;
    // quantity 23 does not.
    EXPECT_TRUE(connect->Requests.Matches(ShapeOf(std::vector<std::uint8_t>{3, 1, 0, 0, 4})));
    EXPECT_FALSE(connect->Requests.Matches(ShapeOf(std::vector<std::uint8_t>{3, 1, 0, 0, 23})));
    // Count is 1 when the description does not give it.
    EXPECT_EQ(plain->Count, 1);
    const auto lost = ParseFault("bit-lost,first=0x0300,word=69,bit=5", &error);
    ASSERT_TRUE(lost) << error;
    EXPECT_EQ(lost->Word, 69);
    EXPECT_EQ(lost->Bit, 5);
    const auto pause = ParseFault("pause,after=5,pause=60.4", &error);
    ASSERT_TRUE(pause) << error;
    EXPECT_EQ(pause->After, 5u);
    // Fractions are allowed: 60.4 becomes 60 400 microseconds, while pause=1.2345 below is
    // refused.
    EXPECT_EQ(pause->Pause, std::chrono::microseconds(60400));
    const auto longest = ParseFault("pause,pause=max", &error);
    ASSERT_TRUE(longest) << error;
    // After defaults to 1, and max leaves Pause empty.
    EXPECT_EQ(longest->After, 1u);
    EXPECT_FALSE(longest->Pause) << "the longest the line allows, at its speed";
    // A kind's name alone is a full description.
    for (FaultKind kind : AllFaultKinds()) {
        EXPECT_EQ(ParseFault(FaultKindName(kind), &error)->Kind, kind);
    }
    // Refused: an empty text, unknown kinds and keys, a key without a value, and values out of
    // range such as exception code 300, function 0, address 0x10000, quantity 0, bit 16 and after
    // 0. Every refusal also fills the error text.
    for (const char* bad :
         {"", "slow", "no-answer,count", "no-answer,count=-1", "exception,code=300",
          "bad-crc,colour=red", "no-answer,function=Connect_Device_KT41", "no-answer,fc=0",
          "no-answer,first=0x10000", "no-answer,quantity=0", "no-answer,first=0xZZ",
          "bit-lost,bit=16", "pause,after=0", "pause,pause=1.2345", "pause,pause=fast",
          "pause,pause=0x10"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(ParseFault(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(SimCommandLine, Options) {
    std::string error;
    const auto cl = ParseSimCommandLine({"--tcp",       "1502",
                                         "--address",   "7",
                                         "--serial",    "321",
                                         "--baud",      "19200",
                                         "--wire-time", "--reply-delay",
                                         "200",         "--hold",
                                         "--also",      "5",
                                         "--also",      "247",
                                         "--fault",     "no-answer,count=2",
                                         "--fault",     "bad-crc"},
                                        &error);
    ASSERT_TRUE(cl) << error;
    EXPECT_EQ(cl->Mode, SimCommandLine::Transport::Tcp);
    EXPECT_EQ(cl->TcpPort, 1502);
    EXPECT_EQ(cl->Address, 7);
    EXPECT_TRUE(cl->WireTime);
    EXPECT_EQ(cl->ReplyDelay, std::chrono::milliseconds(200));
    EXPECT_EQ(cl->SerialNumber, 321);
    EXPECT_EQ(cl->Baud, 19200u);
    EXPECT_TRUE(cl->Hold);
    EXPECT_FALSE(cl->ClockLost);
    EXPECT_TRUE(ParseSimCommandLine({"--pty", "--clock-lost"}, &error)->ClockLost);
    // Each --also adds one more unit address, in the order given.
    EXPECT_EQ(cl->MoreUnits, (std::vector<std::uint8_t>{5, 247}));
    ASSERT_EQ(cl->Faults.size(), 2u);
    EXPECT_EQ(cl->Faults[0].Count, 2);

    // --help is accepted on its own, with no transport.
    EXPECT_TRUE(ParseSimCommandLine({"--help"}, &error)->Help);
    // "max": held to the longest delay of the speed in force.
    EXPECT_GT(ParseSimCommandLine({"--pty", "--reply-delay", "max"}, &error)->ReplyDelay,
              std::chrono::seconds(1));
    // A transport is required, and only one; TCP ports stop at 65535, the main address may not be
    // 0, --also stops at 247, and a reply delay of 261 is refused.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {},
             {"--pty", "--tcp", "1502"},
             {"--tcp"},
             {"--tcp", "70000"},
             {"--pty", "--address", "0"},
             {"--pty", "--also", "248"},
             {"--pty", "--baud", "38400"},
             {"--pty", "--reply-delay", "261"},
             {"--pty", "--reply-delay", "soon"},
             {"--pty", "--any-address"},
             {"--pty", "--fault", "slow"},
             {"--pty", "--colour"},
             // no transaction id on RTU
             {"--pty", "--fault", "next-id"},
             {"--device", "/dev/ttyS0", "--fault", "repeat-previous,count=2"}}) {
        EXPECT_FALSE(ParseSimCommandLine(bad, &error));
        EXPECT_FALSE(error.empty());
    }
    // Port 0 is accepted, and next-id is allowed on TCP.
    EXPECT_TRUE(ParseSimCommandLine({"--tcp", "0", "--fault", "next-id"}, &error)) << error;
    // Every fault kind is explained in --help, which is in Russian like the
    // errors.
    for (FaultKind kind : AllFaultKinds()) {
        EXPECT_NE(SimHelpText().find(FaultKindName(kind)), std::string::npos);
    }
    // rfind at position 0 checks that the help text begins with its usage line.
    EXPECT_EQ(SimHelpText().rfind("Использование: kt41-sim", 0), 0u);
    EXPECT_FALSE(ParseSimCommandLine({"--pty", "--colour"}, &error));
    // The error names the unknown option exactly as it was given.
    EXPECT_EQ(error, "неизвестный параметр --colour");
}

} // namespace
} // namespace kt41::sim
