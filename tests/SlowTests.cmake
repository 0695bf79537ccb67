# Read by ctest after the suites list their test cases. The cases below wait on outside programs
# (LibreOffice, pandoc, epubcheck), on typing with pauses or on autosave delays: each takes many
# seconds while using little processor. ctest starts the costliest cases first, so these start at
# once instead of running alone at the end of a run on few cores. The figures are rough seconds;
# after a run, ctest's own record of the times takes over.
set(mirefell_slow_suites
  LongTypingEndToEnd=120 LibraryEditorWords=40 LegacyWordReader=30 WritingDocumentDocX=20
  MainWindowEndToEnd=15 KeyboardReturnEndToEnd=20 AIChatEndToEnd=30 MainWindowLeavingTest=10 EPUBPackage=10 RichTextHTML=10 StructuredImport=10
  DocumentExport=10 DocxStructure=10 OutsideDocxLook=8 RtfCodec=8 LibraryTest=7
  ApplicationEntry=7 WindowSessionTest=6 RecoveryEndToEnd=6 DesktopWindows=60)
get_cmake_property(mirefell_variables VARIABLES)
foreach(variable IN LISTS mirefell_variables)
  if(NOT variable MATCHES "^mirefell_.*_tests_TESTS$")
    continue()
  endif()
  foreach(test IN LISTS ${variable})
    # The tests under a real window manager (Xvfb and openbox): `ctest -L desktop` runs them
    # alone. Each starts the program several times, which a loaded machine makes slow.
    if(test MATCHES "^DesktopWindows\\.")
      set_tests_properties("${test}" PROPERTIES LABELS desktop TIMEOUT 900)
    endif()
    foreach(entry IN LISTS mirefell_slow_suites)
      string(REPLACE "=" ";" entry "${entry}")
      list(GET entry 0 suite)
      list(GET entry 1 cost)
      if(test MATCHES "^${suite}\\.")
        set_tests_properties("${test}" PROPERTIES COST ${cost})
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
