#include "forms/qt/qt_icons.h"

#include <QApplication>
#include <QFile>
#include <QPixmapCache>
#include <map>

namespace trolvane {

std::optional<QStyle::StandardPixmap> standardPixmapFor(Icon icon) {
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

namespace {

// The name of the style's own 32-pixel picture of `pixmap`, where the style's icon has one.
const char* stylePictureFile(QStyle::StandardPixmap pixmap) {
    static const std::map<QStyle::StandardPixmap, const char*> files = {
        {QStyle::SP_DialogCloseButton, "standardbutton-close"},
        {QStyle::SP_DialogHelpButton, "standardbutton-help"},
        {QStyle::SP_FileDialogContentsView, "filecontents"},
        {QStyle::SP_FileDialogDetailedView, "viewdetailed"},
        {QStyle::SP_DialogSaveButton, "standardbutton-save"},
        {QStyle::SP_DialogCancelButton, "standardbutton-cancel"},
        {QStyle::SP_DialogOpenButton, "standardbutton-open"},
        {QStyle::SP_FileIcon, "file"},
        {QStyle::SP_DirIcon, "dirclosed"},
        {QStyle::SP_MediaPlay, "media-play"},
    };
    auto it = files.find(pixmap);
    return it == files.end() ? nullptr : it->second;
}

QPixmap standardPicture(QStyle::StandardPixmap pixmap) {
    QPixmap picture;
    // Without an icon theme the style makes most standard icons of its own pictures at 16, 32
    // and 128 pixels, reading all three: the 32-pixel file alone is the same picture for a
    // quarter of the work.
    if (const char* file = stylePictureFile(pixmap); file && QIcon::themeName().isEmpty())
        picture.load(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-32.png")
                         .arg(QLatin1String(file)));
    if (picture.isNull())
        picture = QApplication::style()->standardIcon(pixmap).pixmap(kIconSide, kIconSide);
    // Every picture at one size, whatever sizes the style happens to have.
    if (picture.size() != QSize(kIconSide, kIconSide))
        picture =
            picture.scaled(kIconSide, kIconSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

}  // namespace

// Each picture is made once and kept in the pixmap cache: the frame's buttons and the window
// share it, and forms opened later find it there.
QIcon iconFor(Icon icon) {
    const std::optional<QStyle::StandardPixmap> pixmap = standardPixmapFor(icon);
    if (!pixmap)
        return QIcon();
    const QString key = QStringLiteral("trolvane-icon-%1").arg(*pixmap);
    QPixmap picture;
    if (!QPixmapCache::find(key, &picture)) {
        picture = standardPicture(*pixmap);
        QPixmapCache::insert(key, picture);
    }
    return QIcon(picture);
}

}  // namespace trolvane
