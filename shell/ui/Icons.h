// The program's own icons, painted as vector drawings so they stay sharp
// at any size and device-pixel ratio.
#pragma once

#include <QIcon>
#include <QString>

namespace vespera::ui {

// Icon of a command, by the object name of its tool button or menu item;
// a null icon for names without one.
QIcon CommandIcon(const QString& name);
// Icon of a tree node by its image index: 0 directory, 1..10 the object
// types (class, application, palette, script, panel, text strings, image,
// icon library, data, other), 11 an HDL procedure.
QIcon TreeIcon(int imageIndex);

}  // namespace vespera::ui
