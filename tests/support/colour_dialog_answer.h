// Answers the colour dialog a picker opens: choose a colour, or cancel (no colour).
#pragma once

#include <gtest/gtest.h>

#include <QColorDialog>
#include <optional>

#include "grid/colour_picker.h"
#include "platform/ui/modal.h"

namespace vn {

inline void answer_colour(ModalResponder& responder, std::optional<std::int32_t> colour,
                          std::int32_t* shown = nullptr) {
  responder.answer_window([colour, shown](QWidget* window) {
    auto* dialog = qobject_cast<QColorDialog*>(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), kColourDialogName);
    if (shown) *shown = colour_of(dialog->currentColor());
    if (!colour) {
      dialog->reject();
      return;
    }
    dialog->setCurrentColor(qcolor_of(*colour));
    dialog->accept();
  });
}

}  // namespace vn
