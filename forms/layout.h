// A form's layout as data: every control with its id, kind, label, capacity,
// status hint and visibility. Both view managers build a form from this table.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace trolvane {

enum class ControlKind {
    Heading,    // three-dimensional heading text
    Label,      // static text
    Picture,    // a picture (not a button)
    Button,     // bitmap button; clicking sends its control id
    Text,       // single-line text box
    Password,   // single-line text box that shows no characters
    MultiLine,  // multi-line text box
    CheckBox,
    Radio,       // radio buttons that share a `group` belong together
    Combo,       // combo box that also takes typed text
    DropList,    // drop-down list, no typing
    StatusField  // a field of the status line
};

// The picture a bitmap button shows.
enum class Icon {
    None,
    Exit,
    About,
    Help,
    Hints,
    Catalogue,
    Options,
    Script,
    Admin,
    Save,
    Cancel,
    Open,
    New,
    Close,
    Page,
    Pages,
    OwnPage,
    Preview,
    Program  // the program's own icon
};

struct ControlSpec {
    int id = 0;
    ControlKind kind = ControlKind::Label;
    std::string label = {};  // caption, or the text beside a box
    int capacity = 80;       // characters a person may type
    std::string hint = {};   // status-line hint while the pointer is over it
    bool visible = true;
    bool enabled = true;
    std::string group = {};  // frame caption, radio group, or the row a control sits in
    Icon icon = Icon::None;
};

// A bitmap button of a form's button bar: its caption, status hint and picture.
inline ControlSpec button(int id, std::string label, std::string hint, Icon icon) {
    return {.id = id,
            .kind = ControlKind::Button,
            .label = std::move(label),
            .capacity = 0,
            .hint = std::move(hint),
            .icon = icon};
}

struct FormLayout {
    int id = 0;
    std::string viewName = {};
    std::string caption = {};  // window title; empty for none
    std::vector<ControlSpec> controls = {};
};

}  // namespace trolvane
