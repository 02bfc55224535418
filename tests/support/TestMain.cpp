// main() of every test program: one application object (widgets under the offscreen
// platform, also when the tests are only listed at build time), then the tests.
// Every test starts with a message hook that fails the test on an unexpected message
// box instead of hanging on it; tests that expect messages install their own hook.
#include "ShowMessage.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
class UnexpectedMessages : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        SetMessageHook([](const QString &text, bool) {
            ADD_FAILURE() << "unexpected message box: " << text.toStdString();
            return false;
        });
    }
};
} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new UnexpectedMessages);
    return RUN_ALL_TESTS();
}
