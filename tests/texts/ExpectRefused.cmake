# Runs gen_texts on INPUT and expects a refusal: a failing exit, MESSAGE on
# stderr and no output file written.
#   cmake -DGEN=... -DINPUT=... -DOUT=... -DMESSAGE=... -P ExpectRefused.cmake
file(REMOVE ${OUT}.h ${OUT}.cpp)
execute_process(COMMAND ${GEN} ${INPUT} ${OUT}.h ${OUT}.cpp
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "gen_texts accepted ${INPUT}")
endif()
if(NOT err MATCHES "${MESSAGE}")
  message(FATAL_ERROR "gen_texts said: ${err}")
endif()
if(EXISTS ${OUT}.h OR EXISTS ${OUT}.cpp)
  message(FATAL_ERROR "gen_texts wrote output for ${INPUT}")
endif()
