// The update server's version file, and the comparison of two version texts.

#include "Extras.h"
#include "FuzzSupport.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text = FuzzSupport::Text(data, size);

    // As the update check reads the file.
    const QString served = QString::fromStdString(text).trimmed();
    if (Extras::IsValidVersionFormat(served)) {
        const qint64 order = Extras::CompareVersions(served, Extras::CurrentVersionText());
        FUZZ_CHECK(order >= -1 && order <= 1);
    }

    // Two versions, one a line: the comparison is an order.
    const auto [first, second] = FuzzSupport::SplitAtFirstLine(text);
    const QString a = QString::fromStdString(first);
    const QString b = QString::fromStdString(second);
    const qint64 ab = Extras::CompareVersions(a, b);
    FUZZ_CHECK(ab >= -1 && ab <= 1);
    FUZZ_CHECK(Extras::CompareVersions(b, a) == -ab);
    FUZZ_CHECK(Extras::CompareVersions(a, a) == 0);
    static_cast<void>(Extras::IsValidVersionFormat(a));
    return 0;
}
