// The command line walked as GNU tools walk one: options among the operands, "--", and an option's
// value in the next argument or held in its own.
#include "arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

#ifdef _WIN32
std::wstring argument(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
#else
std::string argument(const std::string& text) { return text; }
#endif

// The walk of the arguments, each as "option NAME", "value TEXT" (the value of -o or --output, null:
// "no value") or "operand TEXT".
std::vector<std::string> walk(const std::vector<std::string>& args) {
    std::vector<std::basic_string<ArgChar>> texts{argument("program")};
    for (const std::string& a : args) texts.push_back(argument(a));
    std::vector<ArgChar*> argv;
    for (auto& t : texts) argv.push_back(t.data());
    static const char* const withValue[] = {"-o", "--output", nullptr};
    Arguments arguments{static_cast<int>(argv.size()), argv.data(), withValue};
    std::vector<std::string> seen;
    bool option = false;
    for (const ArgChar* arg; (arg = nextArgument(arguments, option)) != nullptr;) {
        seen.push_back((option ? "option " : "operand ") + textOf(arg));
        if (option && (is(arg, "-o") || is(arg, "--output"))) {
            const ArgChar* value = optionValue(arguments);
            seen.push_back(value == nullptr ? "no value" : "value " + textOf(value));
        }
    }
    return seen;
}

TEST(Arguments, ValuesNextOrHeld) {
    using V = std::vector<std::string>;
    EXPECT_EQ(walk({"-o", "out.txt", "in.xml"}), (V{"option -o", "value out.txt", "operand in.xml"}));
    EXPECT_EQ(walk({"-oout.txt", "in.xml"}), (V{"option -o", "value out.txt", "operand in.xml"}));
    EXPECT_EQ(walk({"in.xml", "--output=out.txt"}), (V{"operand in.xml", "option --output", "value out.txt"}));
    EXPECT_EQ(walk({"--output", "-x"}), (V{"option --output", "value -x"}));  // whatever follows
    EXPECT_EQ(walk({"--output="}), (V{"option --output", "value "}));         // empty, for the caller to refuse
    EXPECT_EQ(walk({"-o-"}), (V{"option -o", "value -"}));
    EXPECT_EQ(walk({"-o=x"}), (V{"option -o", "value =x"}));  // as getopt has it
    EXPECT_EQ(walk({"-o"}), (V{"option -o", "no value"}));
    EXPECT_EQ(walk({"--outputs", "--outputx=y"}), (V{"option --outputs", "option --outputx=y"}));  // other options
    EXPECT_EQ(walk({"--", "-oout.txt", "-"}), (V{"operand -oout.txt", "operand -"}));
    EXPECT_EQ(walk({"-", "-h"}), (V{"operand -", "option -h"}));
}

}  // namespace
