# Part of check_install.cmake, run on the staged installation: each shell's
# completion file loads, lies in a folder that shell searches for installed
# programs' completions, and offers every long option of `yunjing --help`.
set(usr "${STAGE_DIR}/usr")
set(bash_file "${usr}/share/bash-completion/completions/yunjing")
set(zsh_file "${usr}/share/zsh/vendor-completions/_yunjing")
set(fish_file "${usr}/share/fish/vendor_completions.d/yunjing.fish")

execute_process(COMMAND "${usr}/bin/yunjing" --no-config --help
                RESULT_VARIABLE result OUTPUT_VARIABLE help ERROR_VARIABLE help)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "yunjing --help failed: ${help}")
endif()
string(REGEX MATCHALL "--[a-z][a-z-]*" options "${help}")
list(REMOVE_DUPLICATES options)
foreach(file IN ITEMS "${bash_file}" "${zsh_file}" "${fish_file}")
  file(READ "${file}" completion)
  foreach(option IN LISTS options)
    # bash and zsh name "--dir", fish "-l dir".
    string(SUBSTRING "${option}" 2 -1 long)
    if(NOT completion MATCHES "(--|-l )${long}[^a-z-]")
      message(FATAL_ERROR "${file} does not offer ${option}")
    endif()
  endforeach()
endforeach()

if(BASH)
  execute_process(COMMAND ${BASH} -c "source '${bash_file}' && complete -p yunjing"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output MATCHES "-F _yunjing yunjing")
    message(FATAL_ERROR "bash does not take the completion: ${output}")
  endif()
endif()

if(ZSH)
  execute_process(COMMAND ${ZSH} -n "${zsh_file}" RESULT_VARIABLE result ERROR_VARIABLE output)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "zsh cannot read the completion: ${output}")
  endif()
  execute_process(COMMAND ${ZSH} -fc "print -l \$fpath" OUTPUT_VARIABLE fpath)
  if(NOT fpath MATCHES "(^|\n)/usr/share/zsh/vendor-completions\n")
    message(FATAL_ERROR "zsh does not search /usr/share/zsh/vendor-completions:\n${fpath}")
  endif()
endif()

if(FISH)
  execute_process(COMMAND ${FISH} --no-config -c "source '${fish_file}'; complete -C'yunjing --no-c'"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output MATCHES "--no-config")
    message(FATAL_ERROR "fish does not take the completion: ${output}")
  endif()
  # The search path is set by fish's own start-up files, which --no-config skips.
  execute_process(COMMAND ${FISH} -c "string join \\n \$fish_complete_path"
                  OUTPUT_VARIABLE searched)
  if(NOT searched MATCHES "(^|\n)/usr/share/fish/vendor_completions.d\n")
    message(FATAL_ERROR "fish does not search /usr/share/fish/vendor_completions.d:\n${searched}")
  endif()
endif()
