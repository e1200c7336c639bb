#include "forms/qt/qt_text.h"

#include <QStringList>

#include "core/encoding.h"

namespace trolvane {

QString toQt(const std::string& bytes) {
    return QString::fromStdString(cp1252ToUtf8(bytes));
}
std::string fromQt(const QString& text) {
    return utf8ToCp1252(text.toStdString());
}

QString qtFilter(const std::string& filterList) {
    QStringList parts = toQt(filterList).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        // "*.*" means every file, as on the platform these filters were written for; here it
        // would hide the files without an extension.
        QStringList patterns = parts[i + 1].split(';');
        for (QString& pattern : patterns)
            if (pattern == QStringLiteral("*.*"))
                pattern = QStringLiteral("*");
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns.join(' '));
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace trolvane
