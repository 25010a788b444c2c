// The XML scanner over any bytes, read in chunks of a size the first byte
// chooses (so that chunk boundaries fall anywhere), through every way the
// readers call it.

#include "import/xml_scanner.h"

#include <QBuffer>

using namespace blanker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype chunk = 1 + data[0] % 64;
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    buffer.open(QIODevice::ReadOnly);
    TXmlScanner xml(&buffer, chunk);
    int steps = 0;
    QByteArray text;
    while (steps++ < 100000) {
        bool more = false;
        switch (steps % 3) {
        case 0:
            more = xml.NextTag();
            break;
        case 1:
            text.clear();
            more = xml.TextThenTag(&text);
            break;
        default:
            more = xml.NextTag() && (xml.NameIs("skip") ? xml.SkipElement() : true);
            break;
        }
        if (!more)
            break;
        (void)xml.Attribute("r");
        (void)xml.Attribute("value-type", "calcext", true);
    }
    return 0;
}
