function mex_only_host(plugin, library, toolbox, status_table)
% The checked calls in a folder that holds only what a plug-in built with
% mex alone comes with: the plug-in, the driver library beside it and the
% two checked-call files; no help, no introspection functions. With
% status_table (a file), the generated private/ status table is copied in
% as well. Raises an error when a check fails.
  folder = tempname();
  mkdir(folder);
  cleanup = onCleanup(@() remove_folder(folder));
  copyfile(plugin, folder);
  copyfile(library, folder);
  copyfile(fullfile(toolbox, 'qda7720_call.m'), folder);
  copyfile(fullfile(toolbox, 'qda7720_open.m'), folder);
  if nargin > 3 && ~isempty(status_table)
    mkdir(fullfile(folder, 'private'));
    copyfile(status_table, fullfile(folder, 'private'));
    out_of_range = 'qda7720:driverOutOfRange';
    symbol = ', ERR_OUT_OF_RANGE';
  else
    out_of_range = 'qda7720:driverError';
    symbol = '';
  end
  addpath(folder);
  assert(exist('qda7720_commands') == 0 && exist('qda7720_constants') == 0);
  assert(exist('qda7720') == 3);

  [h, closer] = qda7720_open('VXI0::8::INSTR');
  assert(class(h), 'uint32');
  % Every output asked for: the calls run, without the status.
  qda7720_call('setSpan', h, 1, 5000);
  assert(qda7720_call('getSpan', h, 1), 5000);
  [channels, inputs, sources, tachs] = qda7720_call('getNumChans', h);
  assert(double([inputs, sources, tachs]), [16, 2, 2]);
  assert(double(channels), 20);
  g = qda7720_call('createChannelGroup', h, 2, [1 2]);
  assert(g < 0);
  qda7720_call('setBlocksize', h, g, 'BLOCKSIZE_MIN');
  % Numbers as doubles by their class alone; -native keeps the driver's.
  assert(class(qda7720_call('getBlocksize', h, g)), 'double');
  assert(class(qda7720_call('-native', 'getBlocksize', h, g)), 'int32');
  assert(class(g), 'double');
  [lo, hi, default, step] = qda7720_call('getSpanLimits', h, 1);
  assert(hi >= lo);
  assert(qda7720_call('-constant', 'CHANNEL_ON'), qda7720('-constant', 'CHANNEL_ON'));

  % A driver error still becomes an error with the driver's text and detail.
  try
    qda7720_call('setRange', h, 1, 100);
    error('no error raised');
  catch err
    assert(err.identifier, out_of_range);
    assert(err.message, ['qda7720(''setRange'') failed: status -1074001662 (0xBFFC0902' symbol '): ' ...
                         'Parameter value out of range; detail: setRange: 100 is above the maximum 30']);
  end
  % Fewer outputs than the command has: without the introspection
  % functions the plug-in refuses the call, as it would refuse it directly.
  try
    channels = qda7720_call('getNumChans', h);
    error('no error raised');
  catch err
    assert(err.identifier, 'qda7720:parameterCount');
  end

  % The closer closes the session.
  clear closer
  [st, span] = qda7720('getSpan', h, 1);
  assert(st < 0);
  printf('checked calls without the introspection functions: passed\n');
end

function remove_folder(folder)
  confirm_recursive_rmdir(false, 'local');
  rmdir(folder, 's');
end
