# Fails when a shipped program holds the faulty host's marks (its environment names and its
# arming call), and when the test program built on that host lacks them, which would mean the
# search could not have found them. Run as: cmake -DSHIPPED=a;b -DFAULTY=c -P no_fault_seam.cmake
set(marks "ZELVANO_FAIL_" "FailHostCall")

function(holds_mark program result)
  set(found FALSE)
  foreach(mark IN LISTS marks)
    file(STRINGS "${program}" hits LIMIT_COUNT 1 REGEX "${mark}")
    if(hits)
      set(found TRUE)
    endif()
  endforeach()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

holds_mark("${FAULTY}" faulty_holds)
if(NOT faulty_holds)
  message(FATAL_ERROR "${FAULTY} holds none of the faulty host's marks: the search finds nothing")
endif()
foreach(program IN LISTS SHIPPED)
  holds_mark("${program}" shipped_holds)
  if(shipped_holds)
    message(FATAL_ERROR "${program} holds the faulty host")
  endif()
  message(STATUS "${program}: no fault seam")
endforeach()
