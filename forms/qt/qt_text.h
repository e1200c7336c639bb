// Text between the program's Windows-1252 byte strings and Qt, and the file dialogs' filters.
#pragma once

#include <QString>
#include <string>

namespace trolvane {

QString toQt(const std::string& bytes);
std::string fromQt(const QString& text);

// "HTML Files|*.htm*|All Files|*.*||" as a QFileDialog filter.
QString qtFilter(const std::string& filterList);

}  // namespace trolvane
