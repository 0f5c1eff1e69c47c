% Register, configuration, group, measurement-data and source families
% against the simulated module.

%!shared h, g
%! h = open_module ();
%! [st, g] = qda7720 ('createChannelGroup', h, 2, int32 ([1 2]));
%! assert (st, int32 (0));

%!test
%! assert (g < 0);
%! [st, info] = qda7720 ('getGroupInfo', h, g, 'GROUP_INFO_LIST_CHANNELS', 10);
%! assert (class (info), 'int32');
%! assert (size (info), [10 1]);
%! assert (info(1:2), int32 ([1; 2]));
%! [st, info] = qda7720 ('getGroupInfo', h, g, 'GROUP_INFO_NUM_CHANNELS', 0);
%! assert (size (info), [0 1]);
%! assert (qda_error (2, 'getGroupInfo', h, g, 0, -1), 'Negative size not allowed.');
%! assert (qda_error (2, 'createChannelGroup', h, 3, [1 2]), 'Vector shorter than its count.');
%! assert (qda_error (2, 'createChannelGroup', h, 2, [1 2 3; 4 5 6]), 'Vector data expected.');

%!test
%! [st, records] = qda7720 ('getHWConfig', h, 1, 8);
%! assert (st, int32 (0));
%! assert (class (records), 'int32');
%! assert (size (records), [27 1]);
%! assert (records(23), int32 (2));  % two source channels on the default module
%! [st, records] = qda7720 ('getHWConfig', h, 2, [8 8]);
%! assert (size (records), [54 1]);
%! assert (qda_error (2, 'getHWConfig', h, 2, 8), 'Vector shorter than its count.');

%!test
%! % Raw data in the class the data size selects, doubles from readFloat64Data.
%! sizes = {'DATA_SIZE_16', 'int16'; 'DATA_SIZE_FLOAT32', 'single'; 'DATA_SIZE_32', 'int32'};
%! for k = 1:rows (sizes)
%!   assert (qda7720 ('setDataSize', h, g, sizes{k, 1}), int32 (0));
%!   [st, data, n] = qda7720 ('readRawData', h, g, 0, 256, 0);
%!   assert (class (data), sizes{k, 2});
%!   assert (size (data), [256 1]);
%!   assert (class (n), 'int32');
%! end
%! [st, data, n] = qda7720 ('readFloat64Data', h, g, 0, 1024, 'WAIT_FLAG');
%! assert (class (data), 'double');
%! assert (size (data), [1024 1]);
%! [st, data, n] = qda7720 ('readFloat64Data', h, g, 0, 0, 0);
%! assert (size (data), [0 1]);
%! assert (qda_error (2, 'readRawData', h, g, 0, 16, 0), 'Incorrect number of parameters.');
%! assert (qda_error (3, 'readRawData', h, g, 0, -1, 0), 'Negative size not allowed.');

%!test
%! [st, v] = qda7720 ('readRegister16', h, 8, 'ID_REG');
%! assert (class (v), 'int16');
%! [st, v] = qda7720 ('readRegister32', h, 8, 'ID_REG');
%! assert (class (v), 'int32');
%! [st, a, b] = qda7720 ('scaDspExecQuery', h, 1, 0, 0, 0);
%! assert ({class(a), class(b)}, {'int32', 'int32'});
%! assert (qda_error (2, 'scaDspExecQuery', h, 1, 0, 0, 0), 'Incorrect number of parameters.');
%! counts = cell (1, 5);
%! [counts{:}] = qda7720 ('getNumChans', h);
%! assert (all (cellfun (@(c) strcmp (class (c), 'int32'), counts)));
%! assert (qda_error (4, 'getNumChans', h), 'Incorrect number of parameters.');
%! st = qda7720 ('arrayControl', h, 0, [1 2 3]);
%! assert (class (st), 'int32');

%!test
%! unwind_protect
%!   [st, any, l1, l2, l3] = qda7720 ('checkOverloads', h, g);
%!   assert (class (any), 'int16');
%!   assert ({size(l1), size(l2), size(l3)}, {[256 1], [256 1], [256 1]});
%!   assert (class (l1), 'int16');
%!   qda7720 ('-intBufLen', 64);
%!   [st, any, l1, l2, l3] = qda7720 ('checkOverloads', h, g);
%!   assert ({size(l1), size(l2), size(l3)}, {[64 1], [64 1], [64 1]});
%!   qda7720 ('-intBufLen', 1);
%!   [st, any, l1, l2, l3] = qda7720 ('checkOverloads', h, g);
%!   assert (size (l3), [1 1]);
%!   [st, n, values] = qda7720 ('arrayReadChan', h);
%!   assert (size (values), [1024 1]);
%!   assert (class (n), 'int32');
%!   qda7720 ('-realBufLen', 4096);
%!   [st, n, values] = qda7720 ('arrayReadChan', h);
%!   assert (size (values), [4096 1]);
%!   qda7720 ('-realBufLen', 2);
%!   [st, n, values] = qda7720 ('arrayReadChan', h);
%!   assert (size (values), [2 1]);
%! unwind_protect_cleanup
%!   qda7720 ('-reset');
%! end_unwind_protect

%!test
%! out = cell (1, 9);
%! [out{:}] = qda7720 ('readTrailerData', h);
%! classes = cellfun (@class, out, 'UniformOutput', false);
%! assert (classes, {'int32', 'double', 'double', 'double', 'double', 'int32', 'int32', 'double', 'double'});
%! assert (qda_error (8, 'readTrailerData', h), 'Incorrect number of parameters.');
%! [st, v, text] = qda7720 ('getCurrentData', h, 1, 0, 0);
%! assert (class (v), 'int32');
%! assert (ischar (text));
%! assert (qda_error (3, 'getCurrentData', h, 1, 0), 'Incorrect number of parameters.');
%! [st, d, n] = qda7720 ('getRawTachs', h, 8193, 16);
%! assert (size (d), [16 1]);
%! [st, d, n] = qda7720 ('sendTachs', h, 8193, 0, 10);
%! assert (class (d), 'int32');
%! assert (size (d), [10 1]);

%!test
%! [st, romId, romDate, hwId, hwDate] = qda7720 ('srcGetRev', h, 4097);
%! assert (st, int32 (0));
%! assert ({class(romId), class(romDate), class(hwId)}, {'int32', 'int32', 'int32'});
%! assert (ischar (hwDate) && ! isempty (hwDate));
%! states = cell (1, 5);
%! [states{:}] = qda7720 ('getSrcArbStates', h, 4097);
%! assert (class (states{5}), 'int32');
%! assert (qda_error (4, 'getSrcArbStates', h, 4097), 'Incorrect number of parameters.');
%! [st, words] = qda7720 ('srcRxfr', h, 4097, 4, [1 2 3 4 5 6], 'SRC_DATA_MODE_READID');
%! assert (class (words), 'int32');
%! assert (size (words), [4 1]);
%! [st, words] = qda7720 ('srcRxfr', h, 4097, 0, [1 2 3], 1);
%! assert (size (words), [0 1]);
%! assert (qda_error (2, 'srcRxfr', h, 4097, 7, 1:6, 1), 'Vector shorter than its count.');
%! assert (qda_error (1, 'writeSrcBufferData', h, 4097, magic (3), 3, 0), 'Vector data expected.');

%!test
%! % Firmware images come from the caller, as read from an image file.
%! image_file = fullfile (fileparts (which ('qda7720')), 'srcrom.bin');
%! fid = fopen (image_file, 'r');
%! assert (fid >= 0, 'no sample image beside the plug-in');
%! image = fread (fid, Inf, 'uint32=>uint32', 0, 'ieee-be');
%! fclose (fid);
%! [st, words, fwId, fwDate] = qda7720 ('srcGetFwrev', h, image);
%! assert (st >= 0);
%! assert (size (words), [numel(image) 1]);
%! assert (typecast (words, 'uint32'), image);
%! assert (fwId != 0 && fwDate != 0);
%! [st, words, fwId, fwDate] = qda7720 ('srcGetFwrev', h, image(1:2));  % cut short: not a valid image
%! assert (st < 0);

%!test
%! s = qda7720 ('close', h);
