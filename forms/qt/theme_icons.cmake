# The button pictures: icons of the Breeze theme (Debian's breeze-icon-theme, LGPL-3+), drawn
# at 32 pixels from their SVG files at build time in a light and a dark variant and built into
# the program as Qt resources, so that nothing is looked up in the icon theme at start.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
set(BREEZE_ICONS /usr/share/icons CACHE PATH "The folder that holds the breeze and breeze-dark themes")
# picture name = file in the theme
set(theme_icons
  exit=actions/22/application-exit.svg
  about=actions/22/help-about.svg
  help=actions/22/help-contents.svg
  hints=actions/22/help-hint.svg
  catalogue=actions/22/view-list-icons.svg
  options=actions/22/configure.svg
  script=mimetypes/22/text-x-script.svg
  admin=preferences/32/preferences-system-network.svg
  save=actions/22/document-save.svg
  cancel=actions/22/dialog-cancel.svg
  open=actions/22/document-open.svg
  new=actions/22/document-new.svg
  close=actions/22/window-close.svg
  page=mimetypes/22/text-html.svg
  pages=places/22/folder-documents.svg
  ownpage=places/22/user-home.svg
  preview=actions/22/view-preview.svg)
set(theme_pngs)
foreach(entry ${theme_icons})
  string(REPLACE "=" ";" pair ${entry})
  list(GET pair 0 name)
  list(GET pair 1 file)
  foreach(variant breeze breeze-dark)
    set(svg ${BREEZE_ICONS}/${variant}/${file})
    if(NOT EXISTS ${svg})
      message(FATAL_ERROR "${svg} is missing: install breeze-icon-theme (scripts/install-deps.sh)")
    endif()
    set(png ${CMAKE_CURRENT_BINARY_DIR}/icons/${variant}/${name}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/icons/${variant}
      COMMAND ${RSVG_CONVERT} -w 32 -h 32 -o ${png} ${svg}
      DEPENDS ${svg} VERBATIM)
    list(APPEND theme_pngs ${png})
  endforeach()
endforeach()
qt_add_resources(trolvane_forms_qt theme_icons PREFIX / BASE ${CMAKE_CURRENT_BINARY_DIR}
                 FILES ${theme_pngs})
