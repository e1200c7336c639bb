/*
 * Goes from icon to picture in steps: the icon gives a name, the name and the palette give a
 * resource path, and the path is the key under which the loaded picture is cached. When the
 * resource cannot be loaded, the style's standard picture takes its place. The QApplication must
 * exist first, since the palette, the style and the window icon come from it.
 */
#include "forms/qt/qt_icons.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QPixmapCache>
#include <map>

namespace trolvane {

std::optional<QStyle::StandardPixmap> standardPixmapFor(Icon icon) {
    // Needs an entry for each icon that themePictureName names: iconFor dereferences the result
    // untested once it has a name.
    static const std::map<Icon, QStyle::StandardPixmap> pixmaps = {
        {Icon::Exit, QStyle::SP_DialogCloseButton},
        {Icon::About, QStyle::SP_MessageBoxInformation},
        {Icon::Help, QStyle::SP_DialogHelpButton},
        {Icon::Hints, QStyle::SP_MessageBoxQuestion},
        {Icon::Catalogue, QStyle::SP_FileDialogContentsView},
        {Icon::Options, QStyle::SP_FileDialogDetailedView},
        {Icon::Script, QStyle::SP_ComputerIcon},
        {Icon::Admin, QStyle::SP_DriveNetIcon},
        {Icon::Save, QStyle::SP_DialogSaveButton},
        {Icon::Cancel, QStyle::SP_DialogCancelButton},
        {Icon::Open, QStyle::SP_DialogOpenButton},
        {Icon::New, QStyle::SP_FileIcon},
        {Icon::Close, QStyle::SP_DialogCloseButton},
        {Icon::Page, QStyle::SP_FileIcon},
        {Icon::Pages, QStyle::SP_DirIcon},
        {Icon::OwnPage, QStyle::SP_DirHomeIcon},
        {Icon::Preview, QStyle::SP_MediaPlay},
    };
    auto it = pixmaps.find(icon);
    if (it == pixmaps.end())
        return std::nullopt;
    return it->second;
}

QString themePictureName(Icon icon) {
    // Icon::None and Icon::Program have no entry and so get an empty name.
    static const std::map<Icon, const char*> names = {
        {Icon::Exit, "exit"},       {Icon::About, "about"},         {Icon::Help, "help"},
        {Icon::Hints, "hints"},     {Icon::Catalogue, "catalogue"}, {Icon::Options, "options"},
        {Icon::Script, "script"},   {Icon::Admin, "admin"},         {Icon::Save, "save"},
        {Icon::Cancel, "cancel"},   {Icon::Open, "open"},           {Icon::New, "new"},
        {Icon::Close, "close"},     {Icon::Page, "page"},           {Icon::Pages, "pages"},
        {Icon::OwnPage, "ownpage"}, {Icon::Preview, "preview"},
    };
    auto it = names.find(icon);
    return it == names.end() ? QString() : QString::fromLatin1(it->second);
}

bool darkPalette() {
    const QPalette palette = QApplication::palette();
    // Judged by lightness, not by a theme's name: a window of 40 under text of 230 is dark, and
    // equal values count as light.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

namespace {

QPixmap standardPicture(QStyle::StandardPixmap pixmap) {
    QPixmap picture = QApplication::style()->standardIcon(pixmap).pixmap(kIconSide, kIconSide);
    // The icon may give a smaller picture than asked for; scaling keeps the buttons alike. The
    // shape is kept, so a picture that is not square reaches the full side only on its longer
    // edge.
    if (picture.size() != QSize(kIconSide, kIconSide))
        picture =
            picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

}  // namespace

// Each picture is made once per palette and kept in the pixmap cache: the frame's buttons and
// the window share it, and forms opened later find it there.
QIcon iconFor(Icon icon) {
    if (icon == Icon::Program)
        return QApplication::windowIcon();
    const QString name = themePictureName(icon);
    if (name.isEmpty())
        return QIcon();
    const QString file =
        QStringLiteral(":/icons/%1/%2.png")
            .arg(darkPalette() ? QStringLiteral("breeze-dark") : QStringLiteral("breeze"), name);
    QPixmap picture;
    if (!QPixmapCache::find(file, &picture)) {
        picture.load(file, "PNG");
        if (picture.isNull())  // a picture missing from the build: the style's own
            picture = standardPicture(*standardPixmapFor(icon));
        // The fallback is stored under the same key, so a failed load is not repeated while the
        // entry stays in the cache.
        QPixmapCache::insert(file, picture);
    }
    return QIcon(picture);
}

}  // namespace trolvane
