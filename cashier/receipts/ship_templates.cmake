# Puts the receipt templates of a new till beside the programs, each only when
# the folder has none: a till's own templates are never replaced.
# -DSOURCE=<folder of the templates> -DTARGET=<program folder>
foreach(name POSTOP POSDE POSEND)
  if(NOT EXISTS "${TARGET}/${name}")
    file(COPY "${SOURCE}/${name}" DESTINATION "${TARGET}")
  endif()
endforeach()
