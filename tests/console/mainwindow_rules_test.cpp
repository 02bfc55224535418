// Colour rules of the main window's owner-drawn status lists.
#include "MainWindowRules.h"

#include <gtest/gtest.h>

// Cases mix register texts and module texts, so each rule is also checked on lines meant for the
// other list. A line holding both "включена" and "НЕ ДОСТУПНА" must still come out Red.
TEST(StatusColours, OwnerDrawRules)
{
    struct Case {
        const char *text;
        StatusColour registers, system;
    } cases[] = {
        {"Магазин ХР касса POS2 (127.0.0.2) включена", StatusColour::Green, StatusColour::Green},
        {"Магазин ХР касса POS2 (127.0.0.2) НЕ ДОСТУПНА", StatusColour::Red, StatusColour::Green},
        {"включена и НЕ ДОСТУПНА", StatusColour::Red, StatusColour::Green},
        {"Модуль обмена ВЫКЛЮЧЕН!", StatusColour::Normal, StatusColour::Red},
        {"Модуль обновлений ВКЛЮЧЕН", StatusColour::Normal, StatusColour::Green},
        {"Интернет НЕ ПОДКЛЮЧЕН", StatusColour::Normal, StatusColour::Red},
        {"Интернет ПОДКЛЮЧЕН", StatusColour::Normal, StatusColour::Green},
        {"касса ВКЛЮЧЕНА", StatusColour::Normal, StatusColour::Green},
    };
    // Each text goes through both rules and is streamed into the failure output, so a failing case
    // names itself.
    for (const auto &c : cases) {
        EXPECT_EQ(ListBox1Colour(QString::fromUtf8(c.text)), c.registers) << c.text;
        EXPECT_EQ(ListBox3Colour(QString::fromUtf8(c.text)), c.system) << c.text;
    }
}
