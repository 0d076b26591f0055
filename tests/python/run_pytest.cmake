# cmake -P script: a fresh virtual environment (Debian's pytest seen through the system's site
# folder), the package installed by pip from the build tree without network, then the suite.
file(REMOVE_RECURSE ${WORK_DIR})
set(venv ${WORK_DIR}/venv)
execute_process(COMMAND ${PYTHON} -m venv --system-site-packages ${venv} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "python3 -m venv failed (Debian: python3-venv)")
endif()
execute_process(COMMAND ${venv}/bin/python -m pip install --no-build-isolation --no-index --no-cache-dir
                        --quiet ${PACKAGE_DIR}
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "pip could not install ${PACKAGE_DIR}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=STRINGLOADER_LIBRARY --unset=PYTHONPATH ${INTERPRETER_ENV}
                        STRINGLOADER_BUILD_DIR=${BUILD_DIR} STRINGLOADER_CMAKE=${CMAKE_COMMAND}
                        STRINGLOADER_PYTHON_SITE_DIR=${SITE_DIR} STRINGLOADER_VERSION=${VERSION}
                        ${venv}/bin/python -m pytest -p no:cacheprovider -q -rs ${TESTS_DIR}
  WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the Python package's tests failed")
endif()
