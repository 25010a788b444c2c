/*
 * Checks the helpers of text_utils one behaviour at a time. These cover line-break and separator
 * conversion, token cutting, digit extraction, strict integer parsing, Ukrainian plural forms,
 * printable display of control characters, joining and splitting a message's detail, and number
 * grouping. Most tests are tables of cases run in a loop, and each expectation is tagged with its
 * case so a failure names it.
 */
#include "text/text_utils.h"

#include <gtest/gtest.h>

using namespace blanker;

TEST(TextUtils, ReplaceAllTextConvertsLineBreaksBothWays)
{
    const QString typed = QStringLiteral("Перший рядок\r\nДругий\r\n");
    // The round trip from CR LF to '~' and back is lossless only because the typed text has no '~'
    // of its own.
    const QString stored = ReplaceAllText(typed, QStringLiteral("\r\n"), QStringLiteral("~"));
    EXPECT_EQ(stored, QStringLiteral("Перший рядок~Другий~"));
    EXPECT_EQ(ReplaceAllText(stored, QStringLiteral("~"), QStringLiteral("\r\n")), typed);
    // Inserted text is never rescanned, an empty pattern is never found.
    EXPECT_EQ(ReplaceAllText(QStringLiteral("aXa"), QStringLiteral("a"), QStringLiteral("aa")), QStringLiteral("aaXaa"));
    EXPECT_EQ(ReplaceAllText(QStringLiteral("abc"), QString(), QStringLiteral("z")), QStringLiteral("abc"));
}

TEST(TextUtils, SwapLookAlikesTouchesOnlySevenLowercasePairs)
{
    // Latin o, c, i, x, y and e become their Cyrillic look-alikes. Both p's and the capital A
    // stay, as only seven lowercase pairs are swapped.
    EXPECT_EQ(SwapLookAlikes(QStringLiteral("Apocixyep"), true), QStringLiteral("Ap\u043E\u0441\u0456\u0445\u0443\u0435p"));
    const QString cyr = QStringLiteral("\u0430\u043E\u0441\u0456\u0435\u0443\u0445 А Б");
    // false swaps the other way. Capital Cyrillic А and Б are left as they are.
    EXPECT_EQ(SwapLookAlikes(cyr, false), QStringLiteral("aocieyx А Б"));
    EXPECT_EQ(SwapLookAlikes(QStringLiteral("p A"), true), QStringLiteral("p A"));
}

TEST(TextUtils, CutTokenConsumesPartsInTurn)
{
    QString text = QStringLiteral("один*два*три");
    // With true, each call removes the token and its separator from text. The last call finds no
    // separator, takes the rest and leaves text empty.
    EXPECT_EQ(CutToken(u'*', text, true), QStringLiteral("один"));
    EXPECT_EQ(CutToken(u'*', text, true), QStringLiteral("два"));
    EXPECT_EQ(CutToken(u'*', text, true), QStringLiteral("три"));
    EXPECT_TRUE(text.isEmpty());

    QString leading = QStringLiteral("*хвіст");
    // A leading separator yields an empty token and is itself consumed.
    EXPECT_EQ(CutToken(u'*', leading, true), QString());
    EXPECT_EQ(leading, QStringLiteral("хвіст"));

    QString kept = QStringLiteral("a~b");
    // With false, the token is returned and text is left untouched.
    EXPECT_EQ(CutToken(u'~', kept, false), QStringLiteral("a"));
    EXPECT_EQ(kept, QStringLiteral("a~b"));
}

TEST(TextUtils, BeforeAfterCountDigits)
{
    EXPECT_EQ(TextBefore(u'~', QStringLiteral("90~3,5")), QStringLiteral("90"));
    EXPECT_EQ(TextAfter(u'~', QStringLiteral("90~3,5")), QStringLiteral("3,5"));
    // When the separator is absent, TextBefore gives the whole string and TextAfter gives empty.
    EXPECT_EQ(TextBefore(u'~', QStringLiteral("90")), QStringLiteral("90"));
    EXPECT_EQ(TextAfter(u'~', QStringLiteral("90")), QString());

    // CountParts is the number of separators plus one, except that empty text has 0 parts. The
    // count caps at 255, although 400 separators would make 401 parts.
    EXPECT_EQ(CountParts(QString(), u'~'), 0u);
    EXPECT_EQ(CountParts(QStringLiteral("одна"), u'~'), 1u);
    EXPECT_EQ(CountParts(QStringLiteral("a~"), u'~'), 2u);
    EXPECT_EQ(CountParts(QStringLiteral("~"), u'~'), 2u);
    EXPECT_EQ(CountParts(QString(400, u'~'), u'~'), 255u);

    // DigitsOnly keeps every digit and drops everything else, including '/' and '.'.
    EXPECT_EQ(DigitsOnly(QStringLiteral("A/Відмінно/95")), QStringLiteral("95"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("12.")), QStringLiteral("12"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("зар")), QString());
    EXPECT_EQ(DigitsToInt(QStringLiteral("зар 75"), 0), 75);
    // Digits are joined across gaps and the minus is dropped, so "1 2" is 12 and "-5" is 5. No
    // digits, or a number too large for int, gives the default.
    EXPECT_EQ(DigitsToInt(QStringLiteral("1 2"), 0), 12);
    EXPECT_EQ(DigitsToInt(QStringLiteral("-5"), 0), 5);
    EXPECT_EQ(DigitsToInt(QStringLiteral("зар"), 7), 7);
    EXPECT_EQ(DigitsToInt(QStringLiteral("99999999999"), -1), -1);
}

TEST(TextUtils, JoinWords)
{
    const QStringList words{QStringLiteral("Іваненко"), QStringLiteral("Петро"), QStringLiteral("Іванович")};
    // A count of -1, or one past the list's end, joins every word; an empty list gives empty.
    EXPECT_EQ(JoinWords(words, -1, QStringLiteral(" ")), QStringLiteral("Іваненко Петро Іванович"));
    EXPECT_EQ(JoinWords(words, 2, QStringLiteral(" ")), QStringLiteral("Іваненко Петро"));
    EXPECT_EQ(JoinWords(words, 9, QStringLiteral(" ")), QStringLiteral("Іваненко Петро Іванович"));
    EXPECT_EQ(JoinWords({}, -1, QStringLiteral(" ")), QString());
}

TEST(TextUtils, StrictIntegerConversion)
{
    struct Case { const char *text; bool ok; int value; };
    // Leading spaces and a sign are allowed, but trailing characters and values outside int are
    // not. -2147483647 - 1 spells INT_MIN without an out-of-range literal.
    const Case cases[] = {
        {"95", true, 95}, {"  -5", true, -5}, {"+7", true, 7}, {"12.", false, 0}, {"5 ", false, 0},
        {"", false, 0}, {"-", false, 0}, {"2147483647", true, 2147483647}, {"2147483648", false, 0},
        {"-2147483648", true, -2147483647 - 1}, {"зар 75", false, 0},
    };
    for (const Case &c : cases) {
        bool ok = true;
        const int v = StrToIntStrict(QString::fromUtf8(c.text), &ok);
        EXPECT_EQ(ok, c.ok) << c.text;
        // The value is checked only for successful cases; for failures only ok matters.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST(TextUtils, PluralTakesTheFormTheNumberAsks)
{
    struct Case { int n; const char *expected; };
    // A number ending in 1, except 11, takes група. One ending in 2 to 4, except 12 to 14, takes
    // групи, and all others take груп. So 101 is група, 111 and 112 are груп, and 124 is групи.
    const Case cases[] = {
        {0, "0 груп"},    {1, "1 група"},    {2, "2 групи"},    {4, "4 групи"},     {5, "5 груп"},
        {11, "11 груп"},  {12, "12 груп"},   {14, "14 груп"},   {21, "21 група"},   {22, "22 групи"},
        {25, "25 груп"},  {101, "101 група"}, {111, "111 груп"}, {112, "112 груп"}, {124, "124 групи"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Plural(c.n, "група", "групи", "груп"), QString::fromUtf8(c.expected)) << c.n;
}

TEST(TextUtils, PrintableTextShowsBreaksAndReplacesControls)
{
    // A high surrogate with no low surrogate after it, that is, a lone surrogate.
    const QChar lone = QChar(0xD800);
    struct Case {
        const char *what;
        QString in;
        QString out;
    };
    const QString mark = QStringLiteral("\u21B5"), fffd = QStringLiteral("\uFFFD");
    // Every form of line break becomes the ↵ mark: LF, CR LF counted once, CR, U+0085 and U+2028.
    // A tab becomes a space. Other controls, DEL, the bidi override and lone surrogates become
    // U+FFFD, while a valid surrogate pair passes through.
    const Case cases[] = {
        {"plain", QStringLiteral("Коваль Ірина"), QStringLiteral("Коваль Ірина")},
        {"line feed", QStringLiteral("Коваль\nІрина"), QStringLiteral("Коваль") + mark + QStringLiteral("Ірина")},
        {"CR LF is one break", QStringLiteral("a\r\nb"), QStringLiteral("a") + mark + QStringLiteral("b")},
        {"CR alone", QStringLiteral("a\rb"), QStringLiteral("a") + mark + QStringLiteral("b")},
        {"next line U+0085", QStringLiteral("a\u0085b"), QStringLiteral("a") + mark + QStringLiteral("b")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("a") + mark + QStringLiteral("b")},
        {"tab", QStringLiteral("a\tb"), QStringLiteral("a b")},
        {"escape", QStringLiteral("a\x1b[31mb"), QStringLiteral("a") + fffd + QStringLiteral("[31mb")},
        {"CSI U+009B", QStringLiteral("a\u009B31mb"), QStringLiteral("a") + fffd + QStringLiteral("31mb")},
        {"DEL", QStringLiteral("a\x7f"), QStringLiteral("a") + fffd},
        {"bidi override", QStringLiteral("a\u202Eb"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {"lone surrogate", QStringLiteral("a") + lone + QStringLiteral("b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {"a pair stays", QStringLiteral("a\U0001F600b"), QStringLiteral("a\U0001F600b")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PrintableText(c.in), c.out) << c.what;

    int replaced = -1;
    // replaced counts the substitutions made, so a valid pair gives 0.
    EXPECT_EQ(WithoutLoneSurrogates(QStringLiteral("ab\U0001F600"), &replaced), QStringLiteral("ab\U0001F600"));
    EXPECT_EQ(replaced, 0);
    // There are three lone surrogates: the leading high one, the low one U+DC00 with no high one
    // before it, and the trailing high one U+D801 with nothing after it.
    const QString broken = QString(lone) + QStringLiteral("x") + QChar(0xDC00) + QChar(0xD801);
    EXPECT_EQ(WithoutLoneSurrogates(broken, &replaced), fffd + QStringLiteral("x") + fffd + fffd);
    EXPECT_EQ(replaced, 3);
}

TEST(TextUtils, DetailKeptApartFromTheMessage)
{
    const struct {
        QString text, detail;
        QString message; // as WithDetail writes it
    } cases[] = {
        {QStringLiteral("Не вдалося записати файл."), QStringLiteral("disk I/O error"),
         QStringLiteral("Не вдалося записати файл.\nДокладніше: disk I/O error")},
        {QStringLiteral("Журнал не відкрито."), QStringLiteral("  \n"), QStringLiteral("Журнал не відкрито.")},
        {QStringLiteral("Два рядки:\nдругий."), QStringLiteral("code=522\nline 2"),
         QStringLiteral("Два рядки:\nдругий.\nДокладніше: code=522\nline 2")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WithDetail(c.text, c.detail), c.message) << c.text.toStdString();
        const auto [text, detail] = SplitDetail(c.message);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(detail, c.detail.trimmed());
    }
    // A message joined later with more text keeps its detail last and whole;
    // the program's CR line breaks count as line breaks.
    const auto [text, detail] =
        SplitDetail(QStringLiteral("Аркуші надіслано.\r") + WithDetail(QStringLiteral("Запис не вдався."), QStringLiteral("locked")));
    EXPECT_EQ(text, QStringLiteral("Аркуші надіслано.\nЗапис не вдався."));
    EXPECT_EQ(detail, QStringLiteral("locked"));
    // A question added after a message goes before its detail.
    EXPECT_EQ(AddToMessage(WithDetail(QStringLiteral("Журнал не відкрито."), QStringLiteral("disk I/O error")),
                           QStringLiteral("\n\nДрукувати?")),
              QStringLiteral("Журнал не відкрито.\n\nДрукувати?\nДокладніше: disk I/O error"));
    EXPECT_EQ(AddToMessage(QStringLiteral("Текст."), QStringLiteral(" Ще.")), QStringLiteral("Текст. Ще."));
    // The word alone in a sentence is no detail.
    EXPECT_EQ(SplitDetail(QStringLiteral("Докладніше: у розділі «Друк».")).second, QString());
}

TEST(TextUtils, GroupedNumberAsUkrainianTextWritesIt)
{
    const QChar nb(0x00A0);
    // Grouping starts at five digits: 5000 stays plain, while 20000 gets a no-break space (U+00A0)
    // every three digits. The minus sign comes before the first group.
    const std::pair<qint64, QString> cases[] = {
        {0, QStringLiteral("0")},           {999, QStringLiteral("999")},
        {5000, QStringLiteral("5000")},     {20000, QStringLiteral("20") + nb + QStringLiteral("000")},
        {-12345, QStringLiteral("-12") + nb + QStringLiteral("345")},
        {1250000, QStringLiteral("1") + nb + QStringLiteral("250") + nb + QStringLiteral("000")},
    };
    for (const auto &[n, text] : cases)
        EXPECT_EQ(GroupedNumber(n), text) << n;
}
