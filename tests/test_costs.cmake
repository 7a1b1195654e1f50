# The tests that wait longest on the real programs (a modem's dial and
# hang-up times, several whole runs of the door one after the other) start
# first in a parallel run: they set how long the run takes, and everything else
# fits into their waits. ctest reads this after the discovered tests; a name
# that is not there is passed over.
foreach(name IN ITEMS
        "ReportEndToEndTest.EveryEndingIsCountedAndEveryLineGoesToItsNode"
        "VirtualModemTest.ASilentDialIsNoConnection"
        "VirtualModemTest.AHangUpAtThePasswordPromptUpgradesNothing"
        "VirtualModemTest.AnExitInfoReplacedAtThePasswordPromptIsNotClaimedUpgraded"
        "VirtualModemTest.BusyIsRedialledAndTheHangUpTakesOneRound"
        "VirtualModemTest.EscFromTheSysOpEndsTheWaitForTheDialsAnswer"
        "VerificationFaultTest.EveryFailingWriteLockOrSyncLeavesEachFileWholeAndIsReported"
        "TextEndToEndTest.EachEndingOfTheRoadOnASocketAndOnStandardInputAndOutput"
        "package_install")
  set_tests_properties("${name}" PROPERTIES COST 1000)
endforeach()
