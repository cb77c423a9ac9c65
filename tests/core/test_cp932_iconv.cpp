#include "text/cp932.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <string>
#include <vector>

using namespace velquon;

namespace {

// Converts one code with the C library's iconv; false when it rejects the input.
bool convert(iconv_t cd, const std::string &in, std::string *out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[32];
    char *inPtr = const_cast<char *>(in.data());
    size_t inLeft = in.size();
    char *outPtr = buffer;
    size_t outLeft = sizeof buffer;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0)
        return false;
    out->assign(buffer, sizeof buffer - outLeft);
    return true;
}

std::vector<std::string> allCodes()
{
    std::vector<std::string> codes;
    for (int b = 0; b < 256; ++b)
        codes.emplace_back(1, char(b));
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead < 0xE0)
            continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F)
                codes.push_back({char(lead), char(trail)});
        }
    }
    return codes;
}

} // namespace

// The library's table is checked against an independent one: every code the C library
// accepts decodes to the same character, and that character encodes back to the bytes
// the C library chooses (which also settles the duplicated NEC/IBM characters).
TEST(Cp932, AgreesWithTheCLibraryOnEveryValidCode)
{
    ASSERT_TRUE(cp932Available());
    iconv_t decode = iconv_open("UTF-8", "CP932");
    iconv_t encode = iconv_open("CP932", "UTF-8");
    ASSERT_NE(decode, iconv_t(-1));
    ASSERT_NE(encode, iconv_t(-1));
    int valid = 0;
    for (const std::string &code : allCodes()) {
        std::string utf8;
        if (!convert(decode, code, &utf8))
            continue;
        ++valid;
        const QByteArray bytes(code.data(), qsizetype(code.size()));
        const QString text = fromCp932(bytes);
        ASSERT_EQ(text.toStdString(), utf8) << "code " << bytes.toHex().constData();
        std::string expected;
        if (!convert(encode, utf8, &expected))
            continue;
        QByteArray back;
        ASSERT_TRUE(toCp932(text, &back)) << bytes.toHex().constData();
        EXPECT_EQ(back.toStdString(), expected) << "code " << bytes.toHex().constData();
    }
    iconv_close(decode);
    iconv_close(encode);
    EXPECT_GT(valid, 9000); // single bytes, JIS X 0208, the NEC and IBM rows, user area
}
