// Numbers of exchange files: read as QLocale::c() reads them, to the last bit, whether the text
// takes the short way (written plainly) or not, from UTF-8 and from UTF-16 alike.
#include "exchange/import/ExchangeNumbers.h"

#include <QLocale>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

// Takes QLocale's own answer as the reference for every text, so no expected values are written
// down, and both readers must agree with it on failure as well as on the number.
TEST(ExchangeNumbers, ReadAsTheCLocaleReadsThem)
{
    // Includes values a double cannot hold exactly, such as 9007199254740993, which is 2^53 + 1,
    // and others beyond its range at either end.
    QStringList texts{"0", "-0", "-0.0", "0.1", "0.30000000000000004", "5000000.125", "-1234567.891",
                      "9007199254740993", "18446744073709551615", "123456789012345678901234567890",
                      // 40 and 41 characters
                      "1234567890123456789012345678901234567.89", "1234567890123456789012345678901234567.891",
                      "0.0000000000000000000000000000000000001", "1e+20", "1.5E-5", "1.7976931348623157e308",
                      "4.9e-324", "1e400", "-1e400", "1e-400", "00.5", "01", "-01", "1.", ".5", "+1", " 1",
                      "1 ", "\t2.5\n", "2,345", "1,2", "0x10", "nan", "inf", "-", "--1", "", "1e", "1.2.3",
                      "-.5", QString::fromUtf8("Ж1"), QString::fromUtf8("１２"), QString::fromUtf8("٣"),
                      "1\u00a0000"};
    // The fixed seed gives the same texts on every run, so a failure can be repeated.
    QRandomGenerator random(20261216);
    for (int i = 0; i < 3000; ++i) {
        // The upper bound is exclusive, so the scale runs from 10^-6 to 10^15 and the values take
        // both signs.
        const double v = (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-6, 16));
        texts << QString::number(v, 'f', random.bounded(0, 20)) << QString::number(v, 'g', 17)
              << QString::number(v, 'g', random.bounded(1, 16));
    }
    for (const QString& t : texts) {
        SCOPED_TRACE(t.toStdString());
        bool ok = false;
        const double expected = QLocale::c().toDouble(t, &ok);
        const std::string utf8 = t.toStdString();
        // Starting from 12345 shows up a reader that reports success without storing a number.
        double fromUtf8 = 12345, fromUtf16 = 12345;
        ASSERT_EQ(ReadCLocaleNumber(std::string_view(utf8), fromUtf8), ok);
        ASSERT_EQ(ReadCLocaleNumber(QStringView(t), fromUtf16), ok);
        // The short way answers only for what the C locale reads, and gives the same number.
        double plainValue = 12345;
        // A refusal here is no failure, since such texts are left to the full reader.
        if (ReadPlainNumber(std::string_view(utf8), plainValue)) {
            EXPECT_TRUE(ok);
            // Comparing bytes tells -0 from 0 and lets a NaN match itself, which == would not do.
            EXPECT_EQ(std::memcmp(&plainValue, &expected, sizeof expected), 0)
                << plainValue << " " << expected;
        }
        if (ok) {
            EXPECT_EQ(std::memcmp(&fromUtf8, &expected, sizeof expected), 0) << fromUtf8 << " " << expected;
            EXPECT_EQ(std::memcmp(&fromUtf16, &expected, sizeof expected), 0) << fromUtf16 << " " << expected;
        }
    }
}

// Pins down which spellings the short way accepts. The numbers it gives are compared in the test
// above.
TEST(ExchangeNumbers, OnlyPlainlyWrittenNumbersTakeTheShortWay)
{
    double v = 0;
    // The last text shows that many digits alone do not rule a number out.
    for (const char* plain : {"5001234.56", "-0.5", "0", "123456789012345678901234567890.5"}) {
        SCOPED_TRACE(plain);
        EXPECT_TRUE(ReadPlainNumber(plain, v));
    }
    // Being refused does not make a text invalid: 1e3 is still a number for the C locale. The last
    // literal is split because \xA01 would be read as one escape.
    for (const char* other : {" 1", "1 ", "+1", "1e3", ".5", "1.", "01", "1,5", "", "-",
                              "\xA0"
                              "1"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(ReadPlainNumber(other, v));
    }
}
